#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

namespace kivo::irc::ctcp {

struct Split
{
    QByteArray command;
    QByteArray args;
};

// Splits a CTCP text (\001COMMAND args\001): the first byte and the last byte are dropped
// (the last whatever it is), the command runs to the first blank, the arguments follow it.
Split split(QByteArrayView text);

// Reads delimited list text with a blank as the separator: leading blanks and control
// characters are skipped, an item in double quotes runs to its matching quote (a doubled
// quote stands for one) and loses the quotes, any other item runs to the next blank or
// control character. A NUL byte ends the text.
QByteArrayList words(QByteArrayView text);

} // namespace kivo::irc::ctcp
