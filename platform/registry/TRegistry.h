#pragma once

// The user's settings store: one key holding sections of named text values, kept
// by QSettings in its native format (~/.config/<organisation>/<application>.conf).
// Every value is stored as text; numbers and flags are read back from that text
// by the host's rules, so a store written by the program stays readable.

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

    // Each write reaches the file before it returns; a section that cannot be created raises
    // "Erreur de création de la clé <section>", a value that cannot be written
    // "Erreur à définition des données pour '<name>'".
    void writeString(const QString &section, const QString &name, const QString &value);
    void writeInteger(const QString &section, const QString &name, int value);
    void writeBool(const QString &section, const QString &name, bool value);

    // The number rule on its own: what readInteger gives for a stored `text`.
    static int textToInteger(const QString &text, int defaultValue);

private:
    void requireOpen() const;

    QString m_organisation;
    QString m_application;
};
