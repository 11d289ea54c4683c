#include "platform/jobs/JobWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Below this size a file's bytes are not worth showing: it is done before they could be read.
constexpr qint64 LargeFile = qint64(8) << 20;

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::French).toString(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" Mo");
}

QProgressBar *progressBar(QWidget *parent, const char *name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setTextVisible(false);
    return bar;
}

} // namespace

JobWindow::JobWindow(QWidget *parent, const QString &action, std::function<void()> cancel)
    : QDialog(parent)
    , m_action(action)
    , m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    setWindowModality(Qt::NonModal);
    // The keyboard stays with the main window, where the user goes on browsing: a progress window
    // that took it when it came up would take a Return (the enlarged view) or an Escape typed
    // there as its "Annuler". The window manager is asked not to give it the focus when it maps;
    // a click on it still does, and only then do its own keys reach it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName(QStringLiteral("fileLabel"));
    m_fileLabel->setMinimumWidth(360);
    m_fileLabel->setTextFormat(Qt::PlainText);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_files = progressBar(this, "files");
    m_bytesLabel = new QLabel(this);
    m_bytesLabel->setObjectName(QStringLiteral("bytesLabel"));
    m_bytes = progressBar(this, "bytes");
    m_bytes->setRange(0, 1000);
    auto *cancelButton = new QPushButton(QStringLiteral("Annuler"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // No default button: even with the focus here, a Return meant for the list is no "Annuler".
    // Space on the focused button and Escape still are, as in any dialog.
    cancelButton->setAutoDefault(false);
    cancelButton->setDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, [this] { m_cancel(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    layout->addWidget(m_fileLabel);
    layout->addWidget(m_countLabel);
    layout->addWidget(m_files);
    layout->addWidget(m_bytesLabel);
    layout->addWidget(m_bytes);
    layout->addLayout(buttons);
    showBytes(false);
}

void JobWindow::showState(const Job::State &state)
{
    m_fileLabel->setText(m_action + QLatin1Char(' ') + state.name);
    m_countLabel->setText(QStringLiteral("Fichier %1 sur %2").arg(state.index + 1).arg(state.count));
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty job gets 0 to 1.
    m_files->setRange(0, qMax(1, state.count));
    // The index counts from 0, so the bar shows the files finished: at index 4 of 5 it stands at
    // 80 % while the label reads "Fichier 5 sur 5".
    m_files->setValue(state.index);
    const bool large = state.bytesTotal >= LargeFile;
    showBytes(large);
    if (large) {
        m_bytesLabel->setText(
            megabytes(state.bytesDone) + QStringLiteral(" sur ") + megabytes(state.bytesTotal));
        // Multiplied before the division, in 64 bits, to keep the fraction: 12 MiB of 48 MiB gives
        // 250. The total is at least LargeFile here, so it is not zero.
        m_bytes->setValue(int(state.bytesDone * 1000 / state.bytesTotal));
    }
}

void JobWindow::showBytes(bool on)
{
    m_bytesLabel->setVisible(on);
    m_bytes->setVisible(on);
}

void JobWindow::closeEvent(QCloseEvent *event)
{
    // The window stays until the work stops; the request is the user's "Annuler".
    m_cancel();
    event->ignore();
}

void JobWindow::reject()
{
    // Escape comes here too; QDialog::reject is not called because it would hide the window while
    // the work goes on.
    m_cancel();
}
