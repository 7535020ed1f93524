#pragma once

#include "app/CLumivaneDlg.h"
#include "gui/MessageBox.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// A main window started headless with its own empty configuration folder;
// message boxes are recorded instead of shown.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes Settings.xml into the configuration folder before Start().
    void WriteSettings(const QString& xml);
    QString ReadSettings() const;
    QString DataFolder() const { return config.path() + "/Orvantix/"; }
    void Start();

    QTemporaryDir config;
    std::unique_ptr<CLumivaneDlg> window;
    std::vector<messagebox::Shown> boxes;
};

// Records every text the status line shows, in order, as it changes.
class StatusRecorder {
public:
    explicit StatusRecorder(CStatusLine* line);
    ~StatusRecorder() { QObject::disconnect(connection); }
    const QStringList& Texts() const { return texts; }
    bool Saw(const QString& text) const { return texts.contains(text); }
    bool SawPrefix(const QString& prefix) const;

private:
    QStringList texts;
    QMetaObject::Connection connection;
};
