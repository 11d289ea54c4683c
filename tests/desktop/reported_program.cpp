// The program as its own main() starts it, for suites that drive it from outside on a real
// display server: for every line read on standard input it writes one line of JSON on
// standard output with what the test cannot see through the server: its process (which
// names its window in the compositor's tree), where the controls
// and the list entries lie in the window, which files the lists show, what the previews
// hold, whether the enlarged view is open and how often it was shown, which box asks a question and whether a
// drag from a list is under way (Qt deletes a drag once it has ended).

#include "app/ApplicationSetup.h"
#include "app/TForm2.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Drives.h"

#include <QApplication>
#include <QDrag>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace {

QJsonArray rectangle(const QRect &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// `widget`'s rectangle in the coordinates of the window's client area.
QJsonArray placeInWindow(const QWidget &widget, const QWidget &window)
{
    return rectangle(QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size()));
}

QJsonObject listReport(const TFileListBox &list, const QWidget &window)
{
    QJsonArray items;
    for (int i = 0; i < list.count(); ++i) {
        const QRect entry = list.visualRect(list.model()->index(i, 0));
        items.append(QJsonObject {{QStringLiteral("name"), list.item(i)},
            {QStringLiteral("at"),
                rectangle(QRect(list.viewport()->mapTo(&window, entry.topLeft()), entry.size()))}});
    }
    return {{QStringLiteral("folder"), list.directory()}, {QStringLiteral("items"), items},
        {QStringLiteral("current"), list.fileName()}, {QStringLiteral("focused"), list.hasFocus()}};
}

QJsonArray pictureSize(const TImage &image)
{
    return {image.picture().width(), image.picture().height()};
}

// The text of the box that asks a question now, empty when none does.
QString openQuestion()
{
    const auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box ? box->text() : QString();
}

// Counts the showings of the enlarged view, whose box is made on first use.
class EnlargedShowings : public QObject {
public:
    explicit EnlargedShowings(const TForm2 &form)
        : m_form(form)
    {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == m_form.enlargedView().box())
            ++count;
        return false;
    }

private:
    const TForm2 &m_form;
};

QJsonObject report(TForm2 &form, const EnlargedShowings &showings)
{
    const QMargins margins = form.windowHandle() ? form.windowHandle()->frameMargins() : QMargins();
    QJsonObject controls;
    for (const QWidget *control : {static_cast<QWidget *>(form.Image1), static_cast<QWidget *>(form.Image2),
             static_cast<QWidget *>(form.Image3)})
        controls.insert(control->objectName(), placeInWindow(*control, form));
    for (const TFileListBox *list : {form.filtre_rep, form.filtre_rep2})
        controls.insert(list->objectName(), placeInWindow(*list->viewport(), form));
    return {{QStringLiteral("margins"),
                QJsonArray {margins.left(), margins.top(), margins.right(), margins.bottom()}},
        {QStringLiteral("pid"), QCoreApplication::applicationPid()},
        {QStringLiteral("size"), QJsonArray {form.width(), form.height()}},
        {QStringLiteral("maximized"), form.isMaximized()}, {QStringLiteral("active"), form.isActiveWindow()},
        {QStringLiteral("controls"), controls},
        {QStringLiteral("filtre_rep"), listReport(*form.filtre_rep, form)},
        {QStringLiteral("filtre_rep2"), listReport(*form.filtre_rep2, form)},
        {QStringLiteral("Image1"), pictureSize(*form.Image1)},
        {QStringLiteral("Image2"), pictureSize(*form.Image2)},
        {QStringLiteral("enlarged"), form.enlargedView().box() && form.enlargedView().box()->isVisible()},
        {QStringLiteral("enlargedShowings"), showings.count}, {QStringLiteral("question"), openQuestion()},
        {QStringLiteral("dragging"),
            !form.filtre_rep->findChildren<QDrag *>().isEmpty()
                || !form.filtre_rep2->findChildren<QDrag *>().isEmpty()}};
}

} // namespace

int main(int argc, char **argv)
{
    SingleInstance instance(QStringLiteral("brindlewick"));
    if (instance.otherCopyRunning())
        return 0;

    QApplication app(argc, argv);
    ApplicationSetup::prepare(app);
    Printers printers;
    Drives drives;
    TForm2 form(printers, drives);
    form.previewForm();
    const EnlargedShowings showings(form);

    QSocketNotifier requests(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&requests, &QSocketNotifier::activated, &form, [&] {
        char line[256];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
            requests.setEnabled(false);
            return;
        }
        const QByteArray answer = QJsonDocument(report(form, showings)).toJson(QJsonDocument::Compact);
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });

    form.show();
    app.exec();
    return 0;
}
