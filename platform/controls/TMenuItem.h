#pragma once

// One item of a popup menu: a caption, a shortcut value in ShortCut's encoding
// and a clicked signal. The shortcut is only shown beside the caption; the menu's
// own lookup runs it (Qt would not run the shortcut of a hidden action).

#include <QAction>

class TMenuItem : public QAction {
    Q_OBJECT

public:
    // A caption of "-" makes a separator.
    TMenuItem(const QString &name, const QString &caption, int shortCut, QObject *parent);

    QString name() const { return objectName(); }
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int shortCut() const { return m_shortCut; }
    void setShortCut(int shortCut);

    // Qt reports a hidden action as disabled; an item keeps its own state, since the
    // shortcut of a hidden item still runs when the item is enabled.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Emits clicked when the item is enabled. Listeners connect directly and unguarded, so that
    // their failures reach the caller: the menu's popup guards, a shortcut's key handler guards.
    void click();
    bool hasListener() const;

Q_SIGNALS:
    // QAction's triggered would not do: Qt does not trigger a hidden action, and a hidden item's
    // shortcut still runs.
    void clicked();

private:
    void showText();

    QString m_caption;
    int m_shortCut;
    bool m_enabled = true;
};
