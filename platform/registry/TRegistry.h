#pragma once

// The user's settings store: one key holding sections of named text values, kept
// by QSettings in its native format (~/.config/<organisation>/<application>.conf).
// Every value is stored as text; numbers and flags are read back from that text
// by fixed rules (TRegistry.cpp), so a store written by the program stays readable.

#include <QList>
#include <QString>

class QSettings;

class TRegistry {
public:
    TRegistry() = default;

    // Opens the key "SOFTWARE\<organisation>\<application>" of the current user. Without
    // `canCreate`, a key that was never written is not opened. Returns whether the key is open.
    bool openKey(const QString &path, bool canCreate);
    void closeKey();
    bool isOpen() const { return !m_application.isEmpty(); }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &name) const;

    // Absent section or value: `defaultValue`. A value that is not plain text raises
    // ERegistryException "Type de données incorrect pour '<name>'".
    QString readString(const QString &section, const QString &name, const QString &defaultValue) const;
    // The text read as "0x" + hexadecimal digits or as a decimal with an optional sign;
    // any other text gives `defaultValue`.
    int readInteger(const QString &section, const QString &name, int defaultValue) const;
    // The number read with 1 or 0 as default; true when it is not 0.
    bool readBool(const QString &section, const QString &name, bool defaultValue) const;

    // Outside an update, each write reaches the file before it returns; a section that cannot be
    // created raises "Erreur de création de la clé <section>", a value that cannot be written
    // "Erreur à définition des données pour '<name>'".
    void writeString(const QString &section, const QString &name, const QString &value);
    void writeInteger(const QString &section, const QString &name, int value);
    void writeBool(const QString &section, const QString &name, bool value);

    // Between beginUpdate and endUpdate the writes are held and reach the file together, in one
    // rewrite of the whole file: a store of many values into a large file then costs one write,
    // not one per value. endUpdate raises the error that the first held write would have raised
    // on its own, and then none of the held values reaches the file or later readers.
    void beginUpdate();
    void endUpdate();

    // The number rule on its own: what readInteger gives for a stored `text`.
    static int textToInteger(const QString &text, int defaultValue);

private:
    struct PendingWrite {
        QString section;
        QString name;
        QString value;
    };
    void requireOpen() const;
    void store(const QList<PendingWrite> &writes, bool firstSectionExisted);

    QString m_organisation;
    QString m_application;
    bool m_updating = false;
    QList<PendingWrite> m_pending;
    bool m_firstSectionExisted = false;
};
