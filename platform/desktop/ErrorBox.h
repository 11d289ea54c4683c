#pragma once

// The application's error box, and the guard through which every entry point
// from Qt (an event, a signal, a timer) runs the program's code: no exception
// crosses a Qt frame.

#include "platform/sysutils/Exceptions.h"

#include <QString>
#include <utility>

namespace ErrorBox {

// The message as the box shows it: a full stop appended when the last character's code is above that of ".".
QString boxText(const QString &message);

// Shows the error box for `message`: critical icon, one OK button, the program file's base name as caption.
void show(const QString &message);

// Shows the box for any failure that reached an entry point; EAbort shows nothing.
void report(const std::exception_ptr &error);

} // namespace ErrorBox

// Runs `f`, reporting any failure in the error box.
template<class F> void guarded(F &&f)
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        ErrorBox::report(std::current_exception());
    }
}

// Wraps a member function as a slot that runs guarded: connect(sender, &S::signal, guardedSlot(this,
// &T::handler)).
template<class T, class... Args> auto guardedSlot(T *object, void (T::*handler)(Args...))
{
    return [object, handler](Args... args) { guarded([&] { (object->*handler)(args...); }); };
}
