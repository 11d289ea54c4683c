#pragma once

// Waiting for the window's long commands, which run as jobs: a test starts a command
// as the user does (a key, a menu item, a handler), then waits here for its job to end,
// with the event loop turning so that the job's questions and boxes can be answered.
//
//     QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
//     QVERIFY(JobWait::ended(form));
//     const QStringList boxes = JobWait::errorBoxesOf(form, [&] { form.Copier1Click(); });

#include "app/TForm2.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/desktop/JobRunner.h"
#include "tests/support/ModalAnswerer.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

namespace JobWait {

// The job's progress window while it shows; null otherwise.
inline QWidget *progressWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("ProgressWindow") && window->isVisible())
            return window;
    return nullptr;
}

// Whether the window's job (if any) has ended within `timeoutMs`.
inline bool ended(TForm2 &form, int timeoutMs = 60000)
{
    return QTest::qWaitFor([&] { return !form.jobs().busy(); }, timeoutMs);
}

// Runs `action` and waits for the job it started; the texts of the error boxes it showed, each
// answered with OK. A failure raised before the job starts (the handler called directly, not
// through a guarded entry) counts as a box, as the guard would show it.
template<class Action> QStringList errorBoxesOf(TForm2 &form, Action &&action, int boxes = 1)
{
    const auto answer = ModalAnswerer::pressButton(QStringLiteral("OK"), boxes);
    QStringList texts;
    try {
        std::forward<Action>(action)();
    } catch (const EAbort &) {
    } catch (const Exception &error) {
        texts << ErrorBox::boxText(error.message());
    }
    if (!ended(form))
        texts << QStringLiteral("<the job did not end>");
    QTest::qWait(0); // a box shown at the job's end is answered on the answerer's next turn
    return texts + answer->seenTexts();
}

} // namespace JobWait
