#pragma once

// A file list's mask: patterns separated by ";", each matched against a file
// name as the program's settings expect it: "*" and "?" wildcards, letters
// without regard to case, and dot rules of their own ("*.*" and "name.*" also
// match names without an extension, "*." matches only names without one).

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

class FileMask {
public:
    explicit FileMask(const QString &mask);

    bool matches(QStringView name) const;
    // The same for a name's bytes as the system gives them, without a QString for the usual ASCII name.
    bool matches(QByteArrayView name) const;

private:
    struct Pattern {
        QString text; // case-folded
        QString suffix; // case-folded tail of a "*<suffix>" pattern without other wildcards
        bool isSuffix = false;
    };
    static Pattern compile(QStringView pattern);
    static bool matchesPattern(const Pattern &pattern, QStringView name);

    QList<Pattern> m_patterns;
};

// Matches `name` against one wildcard pattern, both already case-folded.
bool wildcardMatch(QStringView pattern, QStringView name);
