#pragma once

// The program's errors. Every failure is one of these; the application's error
// box shows the message, except for EAbort, which ends a step silently.

#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    { }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A silent abort: ends the step, shows nothing.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// An input/output error of the system: names the path and the system's reason.
class EInOutError : public Exception {
public:
    EInOutError(QString message, int errorCode)
        : Exception(std::move(message))
        , m_errorCode(errorCode)
    { }
    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCantMove : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class EJPEG : public Exception {
public:
    using Exception::Exception;
};

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// Builds the input/output error for `path` from the system error number `errnoValue`:
// "<reason> : <path>" in the platform's French wording.
EInOutError makeInOutError(const QString &path, int errnoValue);

// The platform's French text for a system error number.
QString systemErrorText(int errnoValue);
