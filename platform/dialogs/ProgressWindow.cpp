#include "platform/dialogs/ProgressWindow.h"

#include "platform/sysutils/Exceptions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

int showDelay = 500;

// Between two rounds of window events: often enough to repaint and take a click,
// seldom enough that a hundred thousand small files do not pay for it.
constexpr qint64 EventsEveryMs = 40;

// Below this size a file's bytes are not worth showing: it is done before they could be read.
constexpr qint64 LargeFile = qint64(8) << 20;

QString actionText(ProgressWindow::Action action)
{
    switch (action) {
    case ProgressWindow::Copy: return QStringLiteral("Copie de");
    case ProgressWindow::Move: return QStringLiteral("Déplacement de");
    case ProgressWindow::Delete: return QStringLiteral("Suppression de");
    case ProgressWindow::Rename: return QStringLiteral("Renommage de");
    }
    return {};
}

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::French).toString(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" Mo");
}

} // namespace

// The window itself: closing it is the same as "Annuler".
class ProgressDialog : public QDialog {
public:
    explicit ProgressDialog(QWidget *parent, std::function<void()> cancel)
        : QDialog(parent)
        , m_cancel(std::move(cancel))
    {
        setObjectName(QStringLiteral("ProgressWindow"));
        setWindowTitle(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
        setWindowModality(Qt::ApplicationModal);
        auto *layout = new QVBoxLayout(this);
        fileLabel = new QLabel(this);
        fileLabel->setObjectName(QStringLiteral("fileLabel"));
        fileLabel->setMinimumWidth(360);
        fileLabel->setTextFormat(Qt::PlainText);
        countLabel = new QLabel(this);
        countLabel->setObjectName(QStringLiteral("countLabel"));
        files = new QProgressBar(this);
        files->setObjectName(QStringLiteral("files"));
        files->setTextVisible(false);
        bytesLabel = new QLabel(this);
        bytesLabel->setObjectName(QStringLiteral("bytesLabel"));
        bytes = new QProgressBar(this);
        bytes->setObjectName(QStringLiteral("bytes"));
        bytes->setTextVisible(false);
        bytes->setRange(0, 1000);
        auto *cancelButton = new QPushButton(QStringLiteral("Annuler"), this);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        connect(cancelButton, &QPushButton::clicked, this, [this] { m_cancel(); });
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancelButton);
        layout->addWidget(fileLabel);
        layout->addWidget(countLabel);
        layout->addWidget(files);
        layout->addWidget(bytesLabel);
        layout->addWidget(bytes);
        layout->addLayout(buttons);
        showBytes(false);
    }

    void showBytes(bool on)
    {
        bytesLabel->setVisible(on);
        bytes->setVisible(on);
    }

    QLabel *fileLabel;
    QLabel *countLabel;
    QProgressBar *files;
    QLabel *bytesLabel;
    QProgressBar *bytes;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The window stays until the work stops; the request is the user's "Annuler".
        m_cancel();
        event->ignore();
    }
    void reject() override { m_cancel(); }

private:
    std::function<void()> m_cancel;
};

ProgressWindow::ProgressWindow(Action action, int fileCount, QWidget *parent)
    : m_action(action)
    , m_fileCount(fileCount)
    , m_parent(parent)
{
    m_clock.start();
}

ProgressWindow::~ProgressWindow()
{
    delete m_dialog.data();
}

int ProgressWindow::showDelayMs()
{
    return showDelay;
}

void ProgressWindow::setShowDelayMs(int delay)
{
    showDelay = delay;
}

void ProgressWindow::restartClock()
{
    m_clock.restart();
}

void ProgressWindow::beginFile(int index, const QString &name)
{
    if (m_cancelled)
        throw EAbort(QStringLiteral("Opération annulée"));
    m_index = index;
    m_name = name;
    m_bytesDone = m_bytesTotal = -1;
    keepShown();
}

void ProgressWindow::bytesDone(qint64 done, qint64 total)
{
    m_bytesDone = done;
    m_bytesTotal = total;
    keepShown();
}

std::function<void(qint64, qint64)> ProgressWindow::bytesReport()
{
    return [this](qint64 done, qint64 total) { bytesDone(done, total); };
}

// Shows the window once the work has run long enough, then brings it up to date and lets
// it take its events every so often.
void ProgressWindow::keepShown()
{
    if (!m_dialog) {
        if (m_clock.elapsed() < showDelay)
            return;
        m_dialog = new ProgressDialog(m_parent, [this] { m_cancelled = true; });
        m_dialog->files->setRange(0, qMax(1, m_fileCount));
        m_dialog->show();
        m_sinceEvents.invalidate();
    } else if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < EventsEveryMs) {
        return;
    }
    ProgressDialog &dialog = *m_dialog;
    dialog.fileLabel->setText(actionText(m_action) + QLatin1Char(' ') + m_name);
    dialog.countLabel->setText(QStringLiteral("Fichier %1 sur %2").arg(m_index + 1).arg(m_fileCount));
    dialog.files->setValue(m_index);
    const bool large = m_bytesTotal >= LargeFile;
    dialog.showBytes(large);
    if (large) {
        dialog.bytesLabel->setText(
            megabytes(m_bytesDone) + QStringLiteral(" sur ") + megabytes(m_bytesTotal));
        dialog.bytes->setValue(int(m_bytesDone * 1000 / m_bytesTotal));
    }
    // Painted at once: a window system that is slow to expose the new window must not leave
    // it blank while short files go by faster than the events come.
    dialog.repaint();
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}
