#pragma once

#include "browser/SearchResultRows.h"
#include "library/ChannelSearch.h"

#include <QObject>
#include <memory>
#include <optional>

class CLanguage;
class QLineEdit;
class QListWidget;
class QWidget;

// The browser's search: a field and the results list under it, both
// children of the browser window, which places them. Each change of the
// field asks the SearchRunner; an answer to anything but the latest
// question is dropped. The cursor stays in the field: the arrow and page
// keys move through the hits, Enter plays the one selected, Escape clears
// the field. The list holds the field's focus and is never focused itself.
class ChannelSearchBox : public QObject {
    Q_OBJECT
public:
    ChannelSearchBox(CLanguage* pack, QWidget* window);
    ~ChannelSearchBox() override;

    // Searches the library at `libraryPath`; without one every query finds
    // nothing.
    void Open(const QString& libraryPath);

    QLineEdit* Field() const { return field; }
    QListWidget* Results() const { return results; }
    const SearchResultRows& Rows() const { return rows; }
    // The field holds a query: the results list takes the tabs' place.
    bool IsActive() const { return active; }
    // The generation of the question the list waits for; 0 for none.
    quint64 AwaitedGeneration() const { return awaited; }
    // The generation of the answer the list shows; 0 for none.
    quint64 ShownGeneration() const { return shown; }

    // Puts the cursor in the field, `typed` added at its end.
    void Focus(const QString& typed = QString());
    void Clear();
    // Labels from the pack again; shown results are asked for again.
    void ApplyTexts();
    // Asks again for the query shown (the index changed); nothing while the
    // field is empty.
    void Refresh();
    // Shows the answer to the latest question; any other is dropped.
    void ShowResults(const SearchResults& answer);

    // The selected hit's index into Rows().channels, if any.
    std::optional<size_t> SelectedHit() const;
    // Emits chosen for the selected hit; false when none is selected.
    bool PlaySelected();

    // Keys typed into the watched views start a search (see Watch).
    void Watch(QWidget* view);

signals:
    // The results list is to be shown (true) or the tabs' view again.
    void activeChanged(bool active);
    // Escape cleared the field: the tabs' view takes the focus back.
    void dismissed();
    void selectionChanged();
    // The flat list of hits (headers excluded) and the one chosen.
    void chosen(const std::vector<ChannelRef>& channels, size_t index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextChanged(const QString& text);
    void Ask();
    void Fill();
    void Select(int row);
    bool HandleFieldKey(int key);
    SearchResultRows::Labels Labels() const;

    CLanguage* pack;
    QLineEdit* field = nullptr;
    QListWidget* results = nullptr;
    std::unique_ptr<SearchRunner> runner;
    SearchResultRows rows;
    quint64 awaited = 0;
    quint64 shown = 0;
    bool active = false;
};
