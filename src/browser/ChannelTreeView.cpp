/*
 * Shows channel groups as a tree whose cost does not grow with the size of a group. ChannelItems
 * maps each row's image number to an icon and lets a page be read only through ReadPage.
 * ChannelTreeView reads a group's first page when the group opens, and the next page when the
 * group's last read row scrolls into view. Each row's width is measured once, when it arrives, to
 * size the name column, which only grows until a model reset. SetItems must be called before
 * anything is shown or read.
 */
#include "browser/ChannelTreeView.h"

#include "catalogue/ChannelGroupModel.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <vector>

ChannelItems::ChannelItems(QList<QIcon> images, QObject* parent)
    : QIdentityProxyModel(parent), images(std::move(images))
{
}

QVariant ChannelItems::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 0) {
        const int image = QIdentityProxyModel::data(index, ChannelGroupModel::ImageRole).toInt();
        // Image numbers outside the list, negative ones included, give no decoration.
        return image >= 0 && image < images.size() ? QVariant(images[image]) : QVariant();
    }
    return QIdentityProxyModel::data(index, role);
}

bool ChannelItems::canFetchMore(const QModelIndex& parent) const
{
    // reading is true only inside ReadPage, so QTreeView's own calls during layout always see
    // false.
    return reading && MoreToRead(parent);
}

void ChannelItems::ReadPage(const QModelIndex& group)
{
    if (!MoreToRead(group))
        return;
    reading = true;
    // The flag stays set while the rows are inserted, so any canFetchMore asked during this call
    // answers truly.
    fetchMore(group);
    reading = false;
}

ChannelTreeView::ChannelTreeView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row has the same height: large groups lay out without measuring.
    setUniformRowHeights(true);
    // The name column is sized from the rows as they are read (Measure); the
    // header never measures the rows itself.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // Expanding a group starts its first read right away instead of waiting for a scroll.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& group) { ReadFirstPage(group); });
}

void ChannelTreeView::SetItems(ChannelGroupModel* groups_, ChannelItems* items_)
{
    groups = groups_;
    items = items_;
    // The source model is set before setModel so that the view starts with the full proxy.
    items->setSourceModel(groups);
    setModel(items);
    connect(items, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) { Measure(parent, first, last); });
    connect(items, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // An empty roles list means any role may have changed, the text included.
                if (topLeft.column() == 0 && (roles.isEmpty() || roles.contains(Qt::DisplayRole)))
                    Measure(topLeft.parent(), topLeft.row(), bottomRight.row());
            });
    connect(items, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the old rows are gone, so the width is worked out again from zero.
        nameWidth = 0;
        MeasureAll(QModelIndex());
        FitColumns();
    });
    connect(items, &QAbstractItemModel::columnsInserted, this, [this] { FitColumns(); });
    connect(items, &QAbstractItemModel::columnsRemoved, this, [this] { FitColumns(); });
    nameWidth = 0;
    MeasureAll(QModelIndex());
    FitColumns();
}

QModelIndex ChannelTreeView::SelectedRow() const
{
    if (!selectionModel())
        return QModelIndex();
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void ChannelTreeView::Measure(const QModelIndex& parent, int first, int last)
{
    if (!items)
        return;
    // Only the widest text of the new rows goes through the delegate.
    const QFontMetrics metrics = fontMetrics();
    int widestText = -1;
    QModelIndex widest;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = items->index(row, 0, parent);
        // The plain text width picks the candidate; the delegate's size hint also counts the icon
        // and margins.
        const int text = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
        if (text > widestText) {
            widestText = text;
            widest = index;
        }
    }
    if (!widest.isValid())
        return;
    int level = 0;
    for (QModelIndex up = parent; up.isValid(); up = up.parent())
        ++level;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The indent counts ancestors, plus one when the root shows branch marks. For example, one
    // ancestor with 20-pixel indentation and a decorated root adds 40.
    const int width = itemDelegateForIndex(widest)->sizeHint(option, widest).width()
                      + indentation() * (level + (rootIsDecorated() ? 1 : 0));
    // The width only grows, so the column never narrows while rows are read.
    if (width > nameWidth) {
        nameWidth = width;
        FitColumns();
    }
}

void ChannelTreeView::MeasureAll(const QModelIndex& parent)
{
    const int rows = items ? items->rowCount(parent) : 0;
    if (rows == 0)
        return;
    Measure(parent, 0, rows - 1);
    // Only rows already read are visited; unread pages are measured later through rowsInserted.
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = items->index(row, 0, parent);
        if (index.data(ChannelGroupModel::IsGroupRole).toBool())
            MeasureAll(index);
    }
}

void ChannelTreeView::FitColumns()
{
    if (!items)
        return;
    // Beside the names, the last column takes what room is left.
    header()->setStretchLastSection(items->columnCount() > 1);
    // Resizing only on a change avoids an extra layout each time.
    if (header()->count() > 0 && header()->sectionSize(0) != nameWidth)
        header()->resizeSection(0, nameWidth);
}

void ChannelTreeView::ReadFirstPage(const QModelIndex& group)
{
    // An opened group reads its first page here, also when it was opened
    // under a closed group or before the view's next layout.
    if (!items || !items->MoreToRead(group))
        return;
    const int rows = items->rowCount(group);
    // A group is read here only when it is empty or its last present row is itself a group;
    // further pages come through FetchVisible.
    if (rows == 0 || items->index(rows - 1, 0, group).data(ChannelGroupModel::IsGroupRole).toBool())
        items->ReadPage(group);
}

void ChannelTreeView::FetchVisible()
{
    if (!items)
        return;
    // Each open group reads on when its last read row comes into view,
    // wherever it sits in the tree.
    std::vector<QPersistentModelIndex> due;
    const int bottom = viewport()->height();
    // This walks the rows drawn from the top of the viewport down, through every open level.
    for (QModelIndex row = indexAt(QPoint(0, 0)).siblingAtColumn(0); row.isValid() && visualRect(row).top() < bottom;
         row = indexBelow(row)) {
        const QModelIndex group = row.parent();
        // A group is due when its last read row is visible and it has more to read.
        if (group.isValid() && row.row() == items->rowCount(group) - 1 && items->MoreToRead(group))
            due.emplace_back(group);
    }
    // Reading happens after the walk, because inserted rows would move the rows the walk relies
    // on. Persistent indexes follow those moves, and a group that has since closed or vanished is
    // skipped.
    for (const QPersistentModelIndex& group : due) {
        if (group.isValid() && isExpanded(group))
            items->ReadPage(group);
    }
}

void ChannelTreeView::verticalScrollbarValueChanged(int value)
{
    QTreeView::verticalScrollbarValueChanged(value);
    FetchVisible();
}

void ChannelTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    FetchVisible();
}
