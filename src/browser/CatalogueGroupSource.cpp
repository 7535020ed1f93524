/*
 * Connects the fixed group table to the tree's model. Each genre or country group gets a page
 * source that reads its channels from the catalogue on demand, and AddCatalogueGroups inserts the
 * groups in table order under their parents.
 */
#include "browser/CatalogueGroupSource.h"

#include "catalogue/ChannelGroupModel.h"

#include <map>

CatalogueGroupSource::CatalogueGroupSource(const CDBase& base, CDBase::GroupColumn column, const QString& key)
    : base(base), column(column), key(key)
{
}

// The cursor remembers where the last page ended, so each call continues the same listing until
// Rewind resets it. The count comes straight from CDBase::ReadPage.
int CatalogueGroupSource::ReadNext(int limit, const RowSink& addRow)
{
    return base.ReadPage(column, key, cursor, limit, addRow);
}

void AddCatalogueGroups(ChannelGroupModel& model, const CDBase& base,
                        const std::function<QString(const ChannelGroup&)>& label)
{
    // Parents must come earlier in the table than their children: at() throws std::out_of_range
    // for a parent code not added yet.
    std::map<int, int> handles; // group code -> model handle
    for (const ChannelGroup& group : ChannelGroups::Table()) {
        std::unique_ptr<ChannelPageSource> source;
        // A None group, such as the one holding the countries, gets no source, so it has only the
        // child groups added under it.
        if (group.query != ChannelGroup::None) {
            const auto column = group.query == ChannelGroup::Genre ? CDBase::GroupColumn::Genre
                                                                   : CDBase::GroupColumn::Country;
            source = std::make_unique<CatalogueGroupSource>(base, column, QString::fromLatin1(group.key));
        }
        const int parent = group.parent == 0 ? ChannelGroupModel::kTopLevel : handles.at(group.parent);
        // Without a label function the groups are added with empty labels.
        handles[group.code] = model.AddGroup(parent, label ? label(group) : QString(), group.image,
                                             std::move(source), group.code);
    }
}
