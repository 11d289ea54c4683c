/*
 * Keeps a set of radio buttons in step with a list of texts and one selected index, -1 for none.
 * New texts rebuild the buttons and a new column count only places them again. Changes by the
 * program and by the user both end in itemClicked, and a flag keeps the toggles the program causes
 * from being taken for the user's.
 */
#include "platform/controls/TRadioGroup.h"

#include "platform/desktop/ErrorBox.h"

#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(0);
    m_group.setExclusive(true);
    connect(&m_group, &QButtonGroup::idToggled, this, &TRadioGroup::userToggled);
}

void TRadioGroup::setItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void TRadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    placeButtons();
}

void TRadioGroup::setItemIndex(int i)
{
    // With 3 items, 7 becomes 2 and -5 becomes -1; with no items, every index becomes -1.
    const int index = qMin(qMax(i, -1), int(m_items.size()) - 1);
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    checkOnly(index);
    if (index >= 0)
        Q_EMIT itemClicked();
}

void TRadioGroup::rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *button = new QRadioButton(m_items.at(i), this);
        m_group.addButton(button, i);
        m_buttons.append(button);
    }
    // An index beyond a shorter new list falls back to none, without a signal.
    if (m_itemIndex >= m_items.size())
        m_itemIndex = -1;
    checkOnly(m_itemIndex);
    placeButtons();
}

// Items fill the columns top to bottom, each column as tall as the longest one.
void TRadioGroup::placeButtons()
{
    // Rounded up: 7 items in 3 columns give 3 rows, so item 4 lands in row 1, column 1.
    const int perColumn = qMax(1, int((m_buttons.size() + m_columns - 1) / m_columns));
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_layout->removeWidget(m_buttons.at(i));
        m_layout->addWidget(m_buttons.at(i), i % perColumn, i / perColumn);
    }
}

void TRadioGroup::checkOnly(int i)
{
    m_settingFromProgram = true;
    // An exclusive group cannot uncheck its last checked button.
    m_group.setExclusive(false);
    for (int b = 0; b < m_buttons.size(); ++b)
        m_buttons.at(b)->setChecked(b == i);
    m_group.setExclusive(true);
    m_settingFromProgram = false;
}

void TRadioGroup::userToggled(int id, bool checked)
{
    // Changing the choice also toggles the old button off; only the one switched on counts.
    if (m_settingFromProgram || !checked || id == m_itemIndex)
        return;
    m_itemIndex = id;
    guarded([this] { Q_EMIT itemClicked(); });
}
