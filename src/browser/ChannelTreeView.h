#pragma once

#include <QIdentityProxyModel>
#include <QIcon>
#include <QList>
#include <QTreeView>

class ChannelGroupModel;

// The rows of a ChannelGroupModel as a view shows them: the picture of each
// row's image number in its first column. Views that add their own roles or
// texts derive from it.
class ChannelItems : public QIdentityProxyModel {
public:
    ChannelItems(QList<QIcon> images, QObject* parent);

    QVariant data(const QModelIndex& index, int role) const override;
    // Views read on only through ReadPage: QTreeView would otherwise read
    // one more page of every open group at each of its layouts, and each
    // page read starts another layout, until every group is read whole.
    bool canFetchMore(const QModelIndex& parent) const override;

    // Whether `group` has channels not read yet.
    bool MoreToRead(const QModelIndex& group) const { return QIdentityProxyModel::canFetchMore(group); }
    // Reads the next page of `group`.
    void ReadPage(const QModelIndex& group);

private:
    QList<QIcon> images;
    bool reading = false;
};

// A tree of channel groups over a ChannelGroupModel (through ChannelItems)
// that costs the same for a group of any size: every row has the same
// height, the name column is as wide as the widest name read so far (each
// row measured once, when it is read, never on layout), and the next page
// of a group is read as soon as its last read row comes into view, wherever
// the group sits in the tree. Every column of the model is shown, the names
// first; a single column scrolls sideways instead of cutting long names.
class ChannelTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit ChannelTreeView(QWidget* parent = nullptr);

    // Shows `items` (over `groups`); the view does not take ownership.
    void SetItems(ChannelGroupModel* groups, ChannelItems* items);
    ChannelGroupModel* Groups() const { return groups; }
    // Whether `group` has channels not read yet.
    bool HasMoreToRead(const QModelIndex& group) const { return items && items->MoreToRead(group); }
    // The first column of the selected row; invalid when none is selected.
    QModelIndex SelectedRow() const;

    // Reads the next page of every open group whose last read row is in
    // view. Runs by itself when the view scrolls or grows.
    void FetchVisible();

protected:
    void verticalScrollbarValueChanged(int value) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReadFirstPage(const QModelIndex& group);
    void Measure(const QModelIndex& parent, int first, int last);
    void MeasureAll(const QModelIndex& parent);
    void FitColumns();

    ChannelGroupModel* groups = nullptr;
    ChannelItems* items = nullptr;
    int nameWidth = 0;
};
