#pragma once
// The account text: one mail account as it travels to a peer (the "EMail" stream). A
// UTF-8 byte-order mark, then twelve lines, each ended by a line feed: the marker "|##|"
// and the accounts table's columns 0 to 10 (ports in decimal from 0 to 65535, passwords in
// their scrambled form). Only the line feed ends a line: every other character of a value,
// no-break spaces and the Unicode line and paragraph separators included, arrives as it
// was sent.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillet {

// The text for the eleven column values (missing ones are sent blank). A carriage return
// or line feed inside a value, which no column can hold, is sent as a blank.
QByteArray buildAccountText(const QStringList &columns);

// The lines of a received account text: UTF-8 (a leading byte-order mark dropped), cut
// at line feeds only, a carriage return before a line feed dropped (texts from copies
// that ended lines with CR LF).
QStringList accountTextLines(const QByteArray &data);

} // namespace quillet
