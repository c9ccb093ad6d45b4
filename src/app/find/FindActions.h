#pragma once

class FindDialog;
class LogAndStatus;
class LongWork;
class OpenFile;

// Dump > Find...: asks what to look for, then looks for it from the pointer
// to the end of the file. A match moves the pointer there and the log says
// "** Found at ..."; otherwise "Not found." and the pointer stays.
void Find(OpenFile& file, LongWork& work, LogAndStatus& screen, FindDialog& dialog);

// Dump > Find next: the last search again from the byte after the pointer;
// with no search yet, Find.
void FindNext(OpenFile& file, LongWork& work, LogAndStatus& screen, FindDialog& dialog);
