#pragma once

#include <QStringList>
#include <cstdio>

// The commands of orvantix-catalogue. Each returns the process exit code and
// writes results to `out`, one clear line per problem to `err`.
class CatalogueCommands {
public:
    CatalogueCommands(FILE* out, FILE* err) : out(out), err(err) {}

    // `arguments` without the program name.
    int Run(const QStringList& arguments);

private:
    int Build(const QStringList& args);
    int List(const QStringList& args);
    int Data(const QStringList& args);
    int DecodeData(const QStringList& args);

    int Fail(const QString& message);
    int Usage(const QString& problem);
    void Print(const QString& line);

    FILE* out;
    FILE* err;
};
