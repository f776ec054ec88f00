#include "cell_text.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {
double advance(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
constexpr QChar Ellipsis(0x2026);
}  // namespace

std::string_view showablePart(std::string_view text, const QFont& font, double width, double height, bool wraps) {
    const QFontMetricsF metrics(font);
    // No letter is narrower than an eighth of the average one (a thin space is about a fifth).
    const double narrowest = std::max(metrics.averageCharWidth() / 8, 0.01);
    const double lines = wraps ? std::floor(std::max(height, 0.0) / std::max(metrics.lineSpacing(), 0.01)) + 1 : 1;
    const double most = (std::ceil(std::max(width, 0.0) / narrowest) + 1) * lines;
    if (most >= static_cast<double>(text.size())) return text;  // no more characters than bytes
    auto characters = static_cast<size_t>(most);
    for (size_t at = 0; at < text.size(); ++at) {
        // A character starts at every byte that does not continue a UTF-8 sequence.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters-- == 0) return text.substr(0, at);
    }
    return text;
}

CellText fitCell(std::string_view utf8, bool number, bool wraps, const QFont& font, double width, double height) {
    const std::string_view part = number ? utf8 : showablePart(utf8, font, width, height, wraps);
    const bool cut = part.size() < utf8.size();
    const QString text = QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
    CellText cell{text, font};
    if (text.isEmpty()) return cell;
    if (wraps && !number) {
        const QFontMetricsF metrics(font);
        const auto fits = [&](const QString& t) {
            return metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7), Qt::TextWordWrap, t).height() <=
                   height + 0.5;
        };
        if (!cut && fits(text)) return cell;
        // The longest beginning that fits with the ellipsis after it.
        qsizetype low = 0, high = text.size();
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (fits(text.left(middle).trimmed() + Ellipsis)) low = middle;
            else high = middle - 1;
        }
        cell.text = text.left(low).trimmed() + Ellipsis;
        return cell;
    }
    const double needed = advance(font, text);
    if (!cut && needed <= width) return cell;
    if (!number) {
        cell.text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
        // Letters of no width were cut: the cell still says that it does not show everything.
        if (cut && !cell.text.isEmpty() && !cell.text.endsWith(Ellipsis)) cell.text = cell.text.chopped(1) + Ellipsis;
        return cell;
    }
    // The width of a text grows with its size: start from the size in proportion, then step
    // down until it fits.
    const int size = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(std::lround(font.pointSizeF() * 20));
    int pixels = std::min(size - 1, static_cast<int>(std::floor(size * width / needed)));
    QFont smaller = font;
    for (; pixels >= SmallestNumberPixels; --pixels) {
        smaller.setPixelSize(pixels);
        if (advance(smaller, text) <= width) {
            cell.font = smaller;
            return cell;
        }
    }
    const double mark = advance(font, QStringLiteral("#"));
    const int marks = std::max(1, static_cast<int>(std::floor(width / std::max(mark, 1.0))));
    cell.text = QString(marks, QLatin1Char('#'));
    return cell;
}

}  // namespace reports
