#include "forms/inputgate.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace velmora {
namespace {

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close: return true;
    default: return false;
    }
}

}  // namespace

InputGate::InputGate(std::vector<QWidget*> open, std::vector<QWidget*> closable) {
    for (QWidget* w : open)
        if (w) open_.emplace_back(w);
    for (QWidget* w : closable)
        if (w) closable_.emplace_back(w);
    qApp->installEventFilter(this);
}

InputGate::~InputGate() { qApp->removeEventFilter(this); }

bool InputGate::lets(const QWidget* widget) const {
    const auto within = [widget](const QPointer<QWidget>& w) { return w && (w == widget || w->isAncestorOf(widget)); };
    if (std::any_of(open_.begin(), open_.end(), within)) return true;
    // A frame's own title bar (its close button) belongs to the frame itself, not to a child.
    if (std::any_of(closable_.begin(), closable_.end(), [widget](const QPointer<QWidget>& w) { return w == widget; }))
        return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && (modal == widget || modal->isAncestorOf(widget));
}

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
    if (!isInput(event->type())) return false;
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        if (lets(widget)) return false;
        event->ignore();  // a close request dropped leaves its window open
        return true;
    }
    // A shortcut of a menu action or of a window's own: nothing of the waiting windows runs.
    if (event->type() == QEvent::Shortcut) return true;
    return false;  // the platform's windows hand the input on to their widgets, checked there
}

}  // namespace velmora
