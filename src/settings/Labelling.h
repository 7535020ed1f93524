#pragma once

#include <functional>

class QWidget;

// Runs a reader's labelling (the code that takes its texts from the language
// pack). When a line is missing, the lines already applied stay, the rest is
// skipped, and the invalid-argument error box, which names the pack's file
// and what it lacks, is shown over `parent`.
// Returns false in that case, true when the labelling ran to its end.
bool RunLabelling(QWidget* parent, const std::function<void()>& labelling);
