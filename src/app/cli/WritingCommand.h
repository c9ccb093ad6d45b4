#pragma once

#include <QString>
#include <cstdio>

class OpenFile;

// Opens `name` as the window would for a command that writes: for writing,
// or for reading only in a --read-only run, with every write recorded in
// the file's history first unless `keepHistory` is false. With nobody to
// ask, a write whose history cannot be written is refused, and why goes to
// `err`. False, with the reason on `err`, when the file cannot be opened.
bool OpenForWriting(OpenFile& file, const QString& name, bool readOnly, bool keepHistory, std::FILE* err);

// The bytes as the history shows them: "41 42 FF".
QString BytesText(const QByteArray& bytes);
