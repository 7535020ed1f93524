/*
 * Runs the channel search: a line edit and a results list, kept in step by generation numbers.
 * Each text change goes through OnTextChanged and Ask to SearchRunner::Find, and the number Find
 * returns is stored in awaited. The runner's found signal reaches ShowResults, which drops any
 * stale answer and builds rows with labels from the language pack. Fill then puts those rows in
 * the list and selects the first hit. An event filter handles keys: in the field they move through
 * the hits or play one, and in watched views typed text moves into the field. Until Open runs,
 * every query gets an empty answer.
 */
#include "browser/ChannelSearchBox.h"

#include "browser/ChannelGroups.h"
#include "catalogue/ChannelName.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Lines of the "ChannelDialog" section used here: the tab captions.
constexpr int kCatalogueTab = 1;
// These are line numbers in that section, so changing them changes which captions are read.
constexpr int kFavoritesTab = 2;

// Text typed into a view that starts a search: something printable, not
// blank, without a command modifier.
bool StartsSearch(const QKeyEvent& key)
{
    // Ctrl, Alt and Meta combinations are treated as shortcuts and left to the view.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    // Keys such as the arrows give empty text, and a space alone is blank; neither starts a
    // search.
    if (text.isEmpty() || text.trimmed().isEmpty())
        return false;
    for (const QChar c : text) {
        // Control characters like Backspace or Escape come through as text but are not printable.
        if (!c.isPrint())
            return false;
    }
    return true;
}

} // namespace

ChannelSearchBox::ChannelSearchBox(CLanguage* languagePack, QWidget* window)
    : QObject(window)
    , pack(languagePack)
{
    // Both widgets are children of the window, so Qt deletes them with it, not with this object.
    field = new QLineEdit(window);
    field->setObjectName("IDC_SEARCH_FIELD");
    field->setClearButtonEnabled(true);
    // No name is longer, so no longer query can match; a pasted text is cut.
    field->setMaxLength(int(channelname::kMaxLength));
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &ChannelSearchBox::OnTextChanged);

    results = new QListWidget(window);
    results->setObjectName("IDC_SEARCH_RESULTS");
    results->setSelectionMode(QAbstractItemView::SingleSelection);
    results->setUniformItemSizes(true);
    // The cursor stays in the field while the mouse picks a hit.
    results->setFocusPolicy(Qt::NoFocus);
    results->hide();
    connect(results, &QListWidget::itemSelectionChanged, this, &ChannelSearchBox::selectionChanged);
    // Only Hit rows react to a double-click; headers and the nothing-found line are ignored.
    // Select runs first so that PlaySelected finds this row through the selection.
    connect(results, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = results->row(item);
        if (row >= 0 && size_t(row) < rows.rows.size() && rows.rows[size_t(row)].kind == SearchResultRows::Row::Hit) {
            Select(row);
            PlaySelected();
        }
    });
}

ChannelSearchBox::~ChannelSearchBox() = default;

void ChannelSearchBox::Open(const QString& libraryPath)
{
    // A second Open replaces the runner; deleting the old one also drops its connection, so its
    // answers no longer arrive.
    runner = std::make_unique<SearchRunner>(libraryPath);
    connect(runner.get(), &SearchRunner::found, this, &ChannelSearchBox::ShowResults);
}

void ChannelSearchBox::Watch(QWidget* view) { view->installEventFilter(this); }

void ChannelSearchBox::Focus(const QString& typed)
{
    field->setFocus(Qt::ShortcutFocusReason);
    // With nothing typed, selecting all lets the next key replace the old query.
    if (typed.isEmpty()) {
        field->selectAll();
    } else {
        field->deselect();
        // Moves the cursor to the end without selecting, so a key typed in a view extends the
        // query instead of replacing it.
        field->end(false);
        field->insert(typed);
    }
}

void ChannelSearchBox::Clear() { field->clear(); }

void ChannelSearchBox::ApplyTexts()
{
    if (pack)
        field->setPlaceholderText(pack->Text(CLanguage::SearchPlaceholder));
    // The labels are baked into the rows when they are built, so the query is asked again to
    // rebuild them.
    Refresh();
}

void ChannelSearchBox::Refresh()
{
    if (active)
        Ask();
}

void ChannelSearchBox::OnTextChanged(const QString& text)
{
    // A query of only spaces counts as empty.
    const bool wanted = !text.trimmed().isEmpty();
    if (!wanted) {
        // Setting awaited to 0 makes ShowResults drop any answer still on its way.
        awaited = 0;
        shown = 0;
        rows = SearchResultRows();
        results->clear();
    } else {
        Ask();
    }
    // The list's visibility and the signal change only when the state flips, not on every
    // keystroke.
    if (wanted != active) {
        active = wanted;
        results->setVisible(active);
        emit activeChanged(active);
    }
}

void ChannelSearchBox::Ask()
{
    if (runner) {
        // The list keeps the previous answer until this one arrives.
        awaited = runner->Find(field->text());
        return;
    }
    // Without a runner, an empty answer with generation 1 goes through ShowResults like a real
    // one, so the list still shows its no-match row.
    SearchResults nothing;
    nothing.query = field->text();
    awaited = 1;
    nothing.generation = awaited;
    ShowResults(nothing);
}

void ChannelSearchBox::ShowResults(const SearchResults& answer)
{
    // For example, if Find returned 5 and then 6, an answer with generation 5 arrives stale and is
    // dropped.
    if (answer.superseded || awaited == 0 || answer.generation != awaited)
        return;
    rows = SearchResultRows::Build(answer, Labels());
    shown = answer.generation;
    Fill();
}

SearchResultRows::Labels ChannelSearchBox::Labels() const
{
    SearchResultRows::Labels labels;
    // These English defaults stay whenever there is no pack; the catalogue and favourites captions
    // are replaced only inside the labelling run.
    labels.favorites = QStringLiteral("Favorites");
    labels.catalogue = QStringLiteral("Catalogue");
    labels.otherGroup = QStringLiteral("Other");
    labels.nothingFound = QStringLiteral("No channel matches");
    if (!pack)
        return labels;
    labels.otherGroup = pack->Text(CLanguage::PlaylistOtherGroup);
    labels.nothingFound = pack->Text(CLanguage::SearchNothingFound);
    QHash<QString, QString> genres;
    QHash<QString, QString> countries;
    RunLabelling(results->window(), [&] {
        labels.catalogue = pack->Line(CLanguage::ChannelDialog, kCatalogueTab);
        labels.favorites = pack->Line(CLanguage::ChannelDialog, kFavoritesTab);
        for (const ChannelGroup& group : ChannelGroups::Table()) {
            // Table entries without a key get no label.
            if (!group.key)
                continue;
            QString label = pack->Line(group.section, group.line);
            if (group.query == ChannelGroup::Genre) {
                genres.insert(QString::fromLatin1(group.key), label);
            } else if (const ChannelGroup* parent = ChannelGroups::Find(group.parent); parent && parent->key) {
                // A Local sub-group: its country's name, then "Local".
                countries.insert(QString::fromLatin1(group.key), pack->Line(parent->section, parent->line) + u' ' + label);
            } else {
                countries.insert(QString::fromLatin1(group.key), label);
            }
        }
    });
    // The maps are captured by value, so the returned functions do not depend on this call's
    // locals. An unknown key gives an empty string.
    labels.genre = [genres](const QString& key) { return genres.value(key); };
    labels.country = [countries](const QString& key) { return countries.value(key); };
    return labels;
}

void ChannelSearchBox::Fill()
{
    // Updates are switched off so that the list is not repainted once for each item added.
    results->setUpdatesEnabled(false);
    results->clear();
    QFont headerFont = results->font();
    headerFont.setBold(true);
    for (const SearchResultRows::Row& row : rows.rows) {
        auto* item = new QListWidgetItem(results);
        switch (row.kind) {
        case SearchResultRows::Row::Header:
            item->setText(row.name);
            item->setFont(headerFont);
            // Headers are enabled but cannot be selected, so only hits can be chosen.
            item->setFlags(Qt::ItemIsEnabled);
            break;
        case SearchResultRows::Row::Nothing:
            item->setText(row.name);
            item->setFlags(Qt::NoItemFlags);
            break;
        case SearchResultRows::Row::Hit:
            item->setText(row.detail.isEmpty() ? row.name : row.name + QStringLiteral("  \u00b7  ") + row.detail);
            // The tooltip shows the full line when the list is too narrow for it.
            item->setToolTip(item->text());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            break;
        }
    }
    results->setUpdatesEnabled(true);
    // Enter plays the best hit without a key pressed before.
    Select(rows.FirstHit());
    if (results->count() > 0)
        results->scrollToTop();
}

void ChannelSearchBox::Select(int row)
{
    // This path emits selectionChanged itself; the other path relies on the list's
    // itemSelectionChanged connection.
    if (row < 0) {
        results->clearSelection();
        emit selectionChanged();
        return;
    }
    results->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    results->scrollToItem(results->item(row));
}

std::optional<size_t> ChannelSearchBox::SelectedHit() const
{
    const QList<QListWidgetItem*> selected = results->selectedItems();
    if (!active || selected.isEmpty())
        return std::nullopt;
    const int row = results->row(selected.first());
    // Header and nothing-found rows have a negative hit; a hit row's value indexes rows.channels.
    if (row < 0 || size_t(row) >= rows.rows.size() || rows.rows[size_t(row)].hit < 0)
        return std::nullopt;
    return size_t(rows.rows[size_t(row)].hit);
}

bool ChannelSearchBox::PlaySelected()
{
    const std::optional<size_t> hit = SelectedHit();
    if (!hit)
        return false;
    emit chosen(rows.channels, *hit);
    return true;
}

bool ChannelSearchBox::HandleFieldKey(int key)
{
    const int current = results->currentRow();
    const auto page = [this] {
        // The row height is kept at least 1 so the division cannot be by zero. For example, a
        // 200-pixel viewport with 20-pixel rows gives a page of 9.
        const int rowHeight = std::max(1, results->sizeHintForRow(0));
        return std::max(1, results->viewport()->height() / rowHeight - 1);
    };
    switch (key) {
    case Qt::Key_Escape:
        // Escape with an empty field is not handled here, so it passes on to the window.
        if (field->text().isEmpty())
            return false;
        Clear();
        emit dismissed();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!active)
            return false;
        // Enter is consumed even with no hit selected, so the window never sees it while a query
        // is shown.
        PlaySelected();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        if (!active)
            return false;
        const int steps = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : key == Qt::Key_PageDown ? page() : -page();
        const int target = rows.Step(current, steps);
        if (target >= 0)
            Select(target);
        // The arrow keys are consumed even when Step finds no target, so they never move the text
        // cursor.
        return true;
    }
    default:
        return false;
    }
}

bool ChannelSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched == field) {
        // Escape and Enter belong to the field while it holds a query, not
        // to the window (which would hide).
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress to the field;
        // these conditions match the cases HandleFieldKey consumes.
        if ((key->key() == Qt::Key_Escape && !field->text().isEmpty()) ||
            ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && active)) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == field)
        return HandleFieldKey(key->key());
    // Printable typing in a watched view moves into the field with that text. Returning true keeps
    // the view from acting on the key itself.
    if (StartsSearch(*key)) {
        Focus(key->text());
        return true;
    }
    return false;
}
