#pragma once

// One item of a popup menu: a caption, a shortcut value in ShortCut's encoding
// and a click handler. The shortcut is only shown beside the caption; the menu's
// own lookup runs it (Qt would not run the shortcut of a hidden action).

#include <QAction>
#include <functional>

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

    // Runs the handler when the item is enabled; failures reach the caller.
    void click();

    std::function<void()> OnClick;

private:
    void showText();

    QString m_caption;
    int m_shortCut;
    bool m_enabled = true;
};
