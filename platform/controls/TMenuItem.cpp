#include "platform/controls/TMenuItem.h"

#include "platform/controls/ShortCut.h"

#include <QMetaMethod>

TMenuItem::TMenuItem(const QString &name, const QString &caption, int shortCut, QObject *parent)
    : QAction(parent)
    , m_caption(caption)
    , m_shortCut(shortCut)
{
    setObjectName(name);
    setSeparator(caption == QLatin1String("-"));
    showText();
}

void TMenuItem::setCaption(const QString &caption)
{
    m_caption = caption;
    showText();
}

void TMenuItem::setShortCut(int shortCut)
{
    m_shortCut = shortCut;
    showText();
}

void TMenuItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    QAction::setEnabled(enabled);
}

void TMenuItem::click()
{
    if (isEnabled())
        Q_EMIT clicked();
}

bool TMenuItem::hasListener() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&TMenuItem::clicked));
}

void TMenuItem::showText()
{
    // A separator is a line: styles that draw section titles would show its "-".
    if (isSeparator()) {
        setText(QString());
        return;
    }
    // QMenu shows what follows a tab in the shortcut column.
    const QString key = ShortCut::toText(m_shortCut);
    setText(key.isEmpty() ? m_caption : m_caption + QLatin1Char('\t') + key);
}
