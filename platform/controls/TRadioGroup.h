#pragma once

// A framed group of radio buttons laid out in columns, one of them selected or
// none. Selecting an item, by the user or by the program, emits itemClicked when
// the selection really changes; the program's call lets a failure reach the caller.

#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QGridLayout;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList &items);
    int columns() const { return m_columns; }
    void setColumns(int columns);

    int itemIndex() const { return m_itemIndex; }
    // An index above the last item selects the last one; a negative index selects
    // nothing and emits nothing. itemClicked is emitted when the selected item changes
    // to an item; a listener's failure propagates out of this call, so connect the
    // listener directly and without the guard where the caller must see it.
    void setItemIndex(int i);

Q_SIGNALS:
    // The user's click runs its listeners guarded here, since it comes from Qt.
    void itemClicked();

private:
    void rebuild();
    void placeButtons();
    void checkOnly(int i);
    void userToggled(int id, bool checked);

    QStringList m_items;
    int m_columns = 1;
    int m_itemIndex = -1;
    bool m_settingFromProgram = false;
    QButtonGroup m_group;
    QGridLayout *m_layout;
    QList<QRadioButton *> m_buttons;
};
