// The controls' text box drawn from a kept picture of its frame looks as the style draws a
// line edit: framed, its text in place, focused or not, and after the focus left it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "inner_widgets.h"
#include "support.h"

namespace quillon {
namespace {

// Whether two pictures differ by at most two steps of a colour channel anywhere (the
// frame's picture is blended once more than the style's own drawing).
bool alike(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                return false;
        }
    return true;
}

TEST(HookedLineEditTest, LooksAsAPlainLineEditFocusedOrNot) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("OK"), &window);
    auto* plain = new QLineEdit(&window);
    auto* hooked = new HookedLineEdit(&window);
    layout->addWidget(elsewhere);
    for (QLineEdit* box : {plain, static_cast<QLineEdit*>(hooked)}) {
        layout->addWidget(box);
        box->setFixedSize(90, 22);
        box->setText(QStringLiteral("1.234,50"));
        box->setAlignment(Qt::AlignRight);
    }
    window.show();
    elsewhere->setFocus();
    // The window's pixels under a box, its background at the frame's round corners included.
    const auto picture = [&window](QWidget* box) {
        test::settle();
        return window.grab(box->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage unfocused = picture(hooked);
    EXPECT_TRUE(alike(unfocused, picture(plain)));

    plain->setFocus();
    const QImage plainFocused = picture(plain);
    hooked->setFocus();
    const QImage focused = picture(hooked);
    EXPECT_FALSE(alike(focused, unfocused));
    EXPECT_TRUE(alike(focused, plainFocused));

    elsewhere->setFocus();
    EXPECT_EQ(picture(hooked), unfocused);
    hooked->setText(QString());
    EXPECT_FALSE(alike(picture(hooked), unfocused));  // the text was drawn, inside the frame
}

}  // namespace
}  // namespace quillon
