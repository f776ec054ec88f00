#pragma once
// While an InputGate lives, the user's input (mouse, keys, wheel, touch, shortcuts, a request
// to close a window) reaches only the widgets it lets through, their children, and a dialog
// opened meanwhile; every other window of the program waits, its input dropped. Painting,
// timers and the rest go on, so the windows stay drawn and the program stays responsive.
#include <vector>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmora {

class InputGate final : public QObject {
public:
    // `open`: the widgets that take input. `closable`: the windows that may be asked to
    // close (their frames' own buttons take the mouse too).
    InputGate(std::vector<QWidget*> open, std::vector<QWidget*> closable);
    ~InputGate() override;
    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool lets(const QWidget* widget) const;

    std::vector<QPointer<QWidget>> open_, closable_;
};

}  // namespace velmora
