#pragma once

#include "catalogue/ChannelPageSource.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// A tree of channel groups whose channels are read lazily, a page at a time,
// when the view asks for more (canFetchMore / fetchMore). A group's rows are
// its sub-groups first, in the order added, then its channels in the order
// its source lists them. A channel row holds only its id and its name (UTF-8,
// in one buffer per group), so a group of 100,000 channels costs a few MB.
//
// Core only: pictures are named by number (ImageRole) and the view maps them.
// With a guide lookup set, channel rows have a second column, the programme
// running now, and a tooltip with what runs now and next; the lookup is the
// view's (this model knows nothing of guides).
class ChannelGroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        ImageRole = Qt::UserRole + 1, // int: the picture number of the row
        ChannelIdRole,                // qint64 for a channel, invalid for a group
        GroupTagRole,                 // the tag a group was added with, invalid for a channel
        IsGroupRole,                  // bool
    };
    static constexpr int kTopLevel = -1;
    static constexpr int kDefaultPageSize = 256;
    // The picture a channel row shows.
    static constexpr int kChannelImage = 0;

    // What a guide says of one channel row: the current programme's title and
    // the now-and-next tooltip; empty texts for a channel without guide data.
    struct GuideTexts {
        QString now;
        QString tip;
    };
    using GuideLookup = std::function<GuideTexts(qint64 channelId, const QString& name)>;
    static constexpr int kGuideColumn = 1;

    explicit ChannelGroupModel(QObject* parent = nullptr, int pageSize = kDefaultPageSize);
    ~ChannelGroupModel() override;

    // Adds a group under `parentGroup` (a handle this returned, or kTopLevel)
    // and returns its handle. Without a source the group has no channels.
    int AddGroup(int parentGroup, const QString& label, int image, std::unique_ptr<ChannelPageSource> source,
                 const QVariant& tag = QVariant());
    void SetLabel(int group, const QString& label);
    // Every group and channel gone.
    void Clear();
    // Forgets every channel read so far and rewinds the sources: each group
    // is read again from its first page when next opened (a new language, a
    // catalogue opened again).
    void Refresh();

    // Sets the lookup (a second column appears) or removes it (nullptr).
    void SetGuideLookup(GuideLookup lookup);
    bool HasGuideColumn() const { return bool(guideLookup); }
    // The guide changed or time went on: the views ask again for the
    // second column and the tooltips of the channels read so far.
    void GuideChanged();

    QModelIndex GroupIndex(int group) const;
    int GroupCount() const { return int(groups.size()); }
    int PageSize() const { return pageSize; }
    // Channels read so far into a group.
    int LoadedChannels(int group) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct ChannelRow {
        qint64 id;
        quint32 nameOffset;
        quint32 nameBytes;
    };
    struct Group {
        int parent = kTopLevel;
        int row = 0; // in the parent
        QString label;
        int image = 0;
        QVariant tag;
        std::vector<int> subgroups;
        std::unique_ptr<ChannelPageSource> source;
        std::vector<ChannelRow> channels;
        QByteArray names;
        int shown = 0; // channels the views know of (rows inserted)
        bool exhausted = false;
    };

    // The group an index stands for, or -1 for a channel row or an invalid index.
    int GroupOf(const QModelIndex& index) const;
    // The group whose rows `index` is one of (-1: the top level).
    static int ParentOf(const QModelIndex& index) { return int(index.internalId()) - 1; }
    const std::vector<int>& ChildGroups(int group) const { return group < 0 ? topLevel : groups[group].subgroups; }
    void ResetChannels(Group& group);

    QString ChannelName(const Group& group, int channel) const;

    int pageSize;
    GuideLookup guideLookup;
    std::vector<int> topLevel;
    std::vector<Group> groups;
};
