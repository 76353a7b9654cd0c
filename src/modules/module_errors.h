// The failures of module operations, as one tree: what failed (the exchange, the status line, the module, a stream,
// the program itself) is the class, and the message is shown to the user as it stands.
#pragma once

#include "platform/errors.h"

#include <array>
#include <string>

namespace modules {

/// Root of the module and stream conditions.
class EMyException : public platform::Exception {
public:
    using platform::Exception::Exception;
};

class EModuleCondition : public EMyException {
public:
    using EMyException::EMyException;
};

/// The module, its settings or the link cannot do what was asked.
class EModuleError : public EModuleCondition {
public:
    using EModuleCondition::EModuleCondition;
};

/// The serial exchange itself failed.
class ECommunicationError : public EModuleError {
public:
    using EModuleError::EModuleError;
};

/// Whether a module answers at each datalogger address 1 to 8; index 0 is address 1.
using ModuleFlags = std::array<bool, 8>;

/// No module answers at the address asked for (0: a direct link).
class ENoPromptError : public ECommunicationError {
public:
    ENoPromptError(const std::string& text, int address, const ModuleFlags& available);
    int Address() const { return address_; }

private:
    int address_;
};

class EChecksumError : public ECommunicationError {
public:
    using ECommunicationError::ECommunicationError;
};

class ETimeOut : public ECommunicationError {
public:
    using ECommunicationError::ECommunicationError;
};

class EPortCannotRead : public ECommunicationError {
public:
    using ECommunicationError::ECommunicationError;
};

class EStatusLineError : public ECommunicationError {
public:
    using ECommunicationError::ECommunicationError;
};

class ENoStatusLine : public EStatusLineError {
public:
    using EStatusLineError::EStatusLineError;
};

class EStatusLineBad : public EStatusLineError {
public:
    explicit EStatusLineBad(const std::string& text, int helpContext = 0)
        : EStatusLineError(text), helpContext_(helpContext)
    {}
    int HelpContext() const { return helpContext_; }

private:
    int helpContext_;
};

/// A framing error of the line.
class EFrameError : public ECommunicationError {
public:
    using ECommunicationError::ECommunicationError;
};

/// A write to a memory card failed.
class EModuleException : public EModuleCondition {
public:
    using EModuleCondition::EModuleCondition;
};

class ENoMoreFileMarks : public EModuleCondition {
public:
    using EModuleCondition::EModuleCondition;
};

class EStreamCondition : public EMyException {
public:
    using EMyException::EMyException;
};

/// A read reached the end of the data to transfer.
class EStreamEnd : public EStreamCondition {
public:
    using EStreamCondition::EStreamCondition;
};

class EStreamException : public EStreamCondition {
public:
    using EStreamCondition::EStreamCondition;
};

class EStreamNotOpenException : public EStreamException {
public:
    using EStreamException::EStreamException;
};

class EStreamOpenException : public EStreamException {
public:
    using EStreamException::EStreamException;
};

/// The module that answers is not of the family that the page drives.
class EWrongModule : public platform::Exception {
public:
    using platform::Exception::Exception;
};

/// A call that must not happen.
class EProgramException : public platform::Exception {
public:
    using platform::Exception::Exception;
};

/// An operation that the concrete controller does not provide.
class EGenericPlaceHolder : public EProgramException {
public:
    using EProgramException::EProgramException;
};

} // namespace modules
