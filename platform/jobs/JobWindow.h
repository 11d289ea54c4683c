#pragma once

// The progress window of a job: the file in progress, how many of how many, the bytes
// of a large file, and "Annuler". It does not hold the rest of the program: browsing
// and the view stay usable while it shows, and it comes up without taking the keyboard
// from the main window. Closing it is the same as "Annuler".

#include "platform/jobs/Job.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

class JobWindow : public QDialog {
public:
    // `action` names the work ("Copie de", ...); `cancel` runs for "Annuler".
    JobWindow(QWidget *parent, const QString &action, std::function<void()> cancel);

    void showState(const Job::State &state);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void showBytes(bool on);

    QString m_action;
    std::function<void()> m_cancel;
    QLabel *m_fileLabel;
    QLabel *m_countLabel;
    QProgressBar *m_files;
    QLabel *m_bytesLabel;
    QProgressBar *m_bytes;
};
