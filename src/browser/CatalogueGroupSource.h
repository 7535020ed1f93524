#pragma once

#include "catalogue/CDBase.h"
#include "browser/ChannelGroups.h"
#include "catalogue/ChannelPageSource.h"

#include <QString>
#include <functional>
#include <memory>

class ChannelGroupModel;

// A genre or country group of the channel catalogue, paged through CDBase.
// The catalogue object is borrowed: it may be closed and opened again on
// another file between pages (a rewind then starts that file's listing).
class CatalogueGroupSource final : public ChannelPageSource {
public:
    CatalogueGroupSource(const CDBase& base, CDBase::GroupColumn column, const QString& key);

    void Rewind() override { cursor.Rewind(); }
    int ReadNext(int limit, const RowSink& addRow) override;

private:
    const CDBase& base;
    CDBase::GroupColumn column;
    QString key;
    CDBase::PageCursor cursor;
};

// Adds the catalogue's fixed groups to `model` in table order, so each Local
// sub-group is the first row of its country, before the country's channels.
// A group's tag is its code; `label` names each group.
void AddCatalogueGroups(ChannelGroupModel& model, const CDBase& base,
                        const std::function<QString(const ChannelGroup&)>& label);
