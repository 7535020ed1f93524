/*
 * Serves a channel tree to Qt views that fills itself lazily. AddGroup appends a Group to the flat
 * `groups` vector and links its handle into its parent's list. fetchMore pulls one page from a
 * group's source into its channel rows and name buffer, then announces the new rows. data maps an
 * index back to a group or a channel. Handles are positions in `groups` and stay valid until
 * Clear; Refresh keeps the groups but drops their channels. Under a group, channel n sits at row
 * subgroups.size() + n.
 */
#include "catalogue/ChannelGroupModel.h"

#include "catalogue/ChannelName.h"

#include <limits>

// Every index names its parent group in its internal id (group + 1, 0 for
// the top level); its row then says whether it is a sub-group or a channel.

ChannelGroupModel::ChannelGroupModel(QObject* parent, int pageSize)
    : QAbstractItemModel(parent), pageSize(qMax(1, pageSize))
{
}

ChannelGroupModel::~ChannelGroupModel() = default;

// Returns -1 for an unknown parent handle. The new group takes the row after the parent's existing
// sub-groups, ahead of its channels. Example: with 2 sub-groups and 10 shown channels, it goes to
// row 2, and the channels move from rows 2..11 to rows 3..12.
int ChannelGroupModel::AddGroup(int parentGroup, const QString& label, int image,
                                std::unique_ptr<ChannelPageSource> source, const QVariant& tag)
{
    if (parentGroup != kTopLevel && (parentGroup < 0 || parentGroup >= int(groups.size())))
        return -1;
    const int handle = int(groups.size());
    const int row = int(ChildGroups(parentGroup).size());
    const QModelIndex parentIndex = parentGroup == kTopLevel ? QModelIndex() : GroupIndex(parentGroup);
    beginInsertRows(parentIndex, row, row);
    Group group;
    group.parent = parentGroup;
    group.row = row;
    group.label = label;
    group.image = image;
    group.tag = tag;
    group.source = std::move(source);
    // A group without a source counts as exhausted from the start, so canFetchMore never offers
    // it.
    group.exhausted = group.source == nullptr;
    groups.push_back(std::move(group));
    (parentGroup == kTopLevel ? topLevel : groups[parentGroup].subgroups).push_back(handle);
    endInsertRows();
    return handle;
}

void ChannelGroupModel::SetLabel(int group, const QString& label)
{
    // Unknown handles and unchanged labels return early, so views get no empty dataChanged.
    if (group < 0 || group >= int(groups.size()) || groups[group].label == label)
        return;
    groups[group].label = label;
    const QModelIndex at = GroupIndex(group);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void ChannelGroupModel::Clear()
{
    beginResetModel();
    topLevel.clear();
    groups.clear();
    endResetModel();
}

// With `shown` back at 0 and `exhausted` recomputed, the next fetchMore starts over at the
// source's first page.
void ChannelGroupModel::ResetChannels(Group& group)
{
    // Swapped with empty ones: clear() would keep a big group's memory.
    std::vector<ChannelRow>().swap(group.channels);
    // The name buffer goes together with the rows whose offsets point into it.
    group.names = QByteArray();
    group.shown = 0;
    if (group.source)
        group.source->Rewind();
    group.exhausted = group.source == nullptr;
}

void ChannelGroupModel::Refresh()
{
    // A single reset covers every group at once; sub-groups and labels stay, and only channel rows
    // vanish.
    beginResetModel();
    for (Group& group : groups)
        ResetChannels(group);
    endResetModel();
}

void ChannelGroupModel::SetGuideLookup(GuideLookup lookup)
{
    // The model is reset only when a lookup appears or disappears, since columnCount switches
    // between 1 and 2; replacing one lookup with another keeps all indexes.
    const bool columnsChange = bool(lookup) != bool(guideLookup);
    if (columnsChange)
        beginResetModel();
    guideLookup = std::move(lookup);
    if (columnsChange)
        endResetModel();
}

void ChannelGroupModel::GuideChanged()
{
    if (!guideLookup)
        return;
    // For each group, one dataChanged covers its shown channel rows across columns
    // 0..kGuideColumn, reaching the tooltip on column 0 and the text on column 1. Example: 3
    // sub-groups and 5 shown channels give rows 3..7.
    for (size_t handle = 0; handle < groups.size(); ++handle) {
        const Group& g = groups[handle];
        // Without shown channels the range would end before it starts.
        if (g.shown == 0)
            continue;
        const QModelIndex parent = GroupIndex(int(handle));
        const int first = int(g.subgroups.size());
        emit dataChanged(index(first, 0, parent), index(first + g.shown - 1, kGuideColumn, parent),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

QString ChannelGroupModel::ChannelName(const Group& g, int channel) const
{
    // Decodes the group's UTF-8 buffer slice at the offset and byte count recorded by fetchMore.
    const ChannelRow& row = g.channels[size_t(channel)];
    // A catalogue from an older tool may hold names of any length.
    return channelname::Cut(QString::fromUtf8(g.names.constData() + row.nameOffset, row.nameBytes));
}

QModelIndex ChannelGroupModel::GroupIndex(int group) const
{
    if (group < 0 || group >= int(groups.size()))
        return QModelIndex();
    // The internal id is the parent's handle + 1, so a top-level group (parent -1) gets id 0.
    return createIndex(groups[group].row, 0, quintptr(groups[group].parent + 1));
}

int ChannelGroupModel::LoadedChannels(int group) const
{
    return group >= 0 && group < int(groups.size()) ? groups[group].shown : 0;
}

// Child rows below the parent's sub-group count are groups; the rest are channels. Example: with 2
// sub-groups, row 1 gives siblings[1] and row 2 gives -1. Indexes from another model are refused.
int ChannelGroupModel::GroupOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const std::vector<int>& siblings = ChildGroups(ParentOf(index));
    return index.row() < int(siblings.size()) ? siblings[index.row()] : -1;
}

QModelIndex ChannelGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    // A channel parent has rowCount 0, so this refuses any child under a channel.
    if (column < 0 || column >= columnCount(parent) || row < 0 || row >= rowCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // Each child carries its parent group's handle + 1, so parent() can rebuild the group index
    // from any row.
    return createIndex(row, column, quintptr(GroupOf(parent) + 1));
}

QModelIndex ChannelGroupModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    // Top-level rows give -1, for which GroupIndex returns the invalid root index.
    return GroupIndex(ParentOf(child));
}

int ChannelGroupModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(topLevel.size());
    // Only column 0 has children.
    if (parent.column() != 0)
        return 0;
    const int group = GroupOf(parent);
    if (group < 0)
        return 0;
    // Only `shown` channels are counted, so rows appended in fetchMore stay invisible until their
    // insertion is announced.
    return int(groups[group].subgroups.size()) + groups[group].shown;
}

int ChannelGroupModel::columnCount(const QModelIndex&) const
{
    return guideLookup ? 2 : 1;
}

bool ChannelGroupModel::hasChildren(const QModelIndex& parent) const
{
    // A group always offers to open, as the tree always showed it: whether it
    // holds channels is known only once it has been read.
    return !parent.isValid() || (parent.column() == 0 && GroupOf(parent) >= 0);
}

QVariant ChannelGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int group = GroupOf(index);
    if (group >= 0) {
        const Group& g = groups[group];
        const bool first = index.column() == 0;
        switch (role) {
        case Qt::DisplayRole: return first ? QVariant(g.label) : QVariant();
        case ImageRole: return first ? QVariant(g.image) : QVariant();
        // The tag answers on either column.
        case GroupTagRole: return g.tag;
        case IsGroupRole: return true;
        default: return QVariant();
        }
    }
    const int parentGroup = ParentOf(index);
    if (parentGroup < 0 || parentGroup >= int(groups.size()))
        return QVariant();
    const Group& g = groups[parentGroup];
    // Channel rows come after the sub-groups, so the sub-group count is subtracted to get the
    // channel's place.
    const int channel = index.row() - int(g.subgroups.size());
    if (channel < 0 || channel >= g.shown)
        return QVariant();
    const ChannelRow& row = g.channels[size_t(channel)];
    // The lookup runs on every query: the tooltip on any column, and display text only on the
    // guide column.
    if (guideLookup && (role == Qt::ToolTipRole || (role == Qt::DisplayRole && index.column() == kGuideColumn))) {
        const GuideTexts texts = guideLookup(row.id, ChannelName(g, channel));
        const QString& text = role == Qt::ToolTipRole ? texts.tip : texts.now;
        // An empty text gives an invalid QVariant, so the view shows no text and no tooltip.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    // Non-first columns still answer the id and group roles, so a selection on the guide column
    // identifies the channel.
    if (index.column() != 0)
        return role == ChannelIdRole ? QVariant(row.id) : role == IsGroupRole ? QVariant(false) : QVariant();
    switch (role) {
    case Qt::DisplayRole: return ChannelName(g, channel);
    case ImageRole: return kChannelImage;
    case ChannelIdRole: return row.id;
    case IsGroupRole: return false;
    default: return QVariant();
    }
}

Qt::ItemFlags ChannelGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags common = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Channel rows declare they never have children, so views do not try to expand them.
    return GroupOf(index) >= 0 ? common : common | Qt::ItemNeverHasChildren;
}

bool ChannelGroupModel::canFetchMore(const QModelIndex& parent) const
{
    // The root and non-first columns give -1, so only group rows fetch.
    const int group = parent.column() == 0 ? GroupOf(parent) : -1;
    return group >= 0 && !groups[group].exhausted;
}

void ChannelGroupModel::fetchMore(const QModelIndex& parent)
{
    // Example: with pageSize 256, a source that hands 100 rows marks the group exhausted and
    // inserts 100 rows starting at subgroups.size() + shown.
    const int handle = parent.column() == 0 ? GroupOf(parent) : -1;
    if (handle < 0 || groups[handle].exhausted)
        return;
    Group& g = groups[handle];
    // Read straight into the group's storage; the views learn of the rows
    // only through the insertion below.
    const int read = g.source->ReadNext(pageSize, [&g](qint64 id, QByteArrayView name) {
        // The byte count is clamped to fit the 32-bit field of ChannelRow.
        const qsizetype bytes = qMin<qsizetype>(name.size(), std::numeric_limits<qint32>::max());
        g.channels.push_back(ChannelRow{id, quint32(g.names.size()), quint32(bytes)});
        g.names.append(name.first(bytes));
    });
    // Only a short page ends the listing. After a full page, the next fetch may bring 0 rows and
    // only then marks the group exhausted.
    if (read < pageSize)
        g.exhausted = true;
    const int added = int(g.channels.size()) - g.shown;
    // Nothing new was read, so no insertion is signalled.
    if (added <= 0)
        return;
    const int first = int(g.subgroups.size()) + g.shown;
    beginInsertRows(parent, first, first + added - 1);
    // `shown` rises between begin and end, so rowCount reports the new rows only once views have
    // been told.
    g.shown = int(g.channels.size());
    endInsertRows();
}
