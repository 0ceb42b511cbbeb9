#pragma once
// The document kinds of the program: the start and every test that builds a main window
// register them, so opening, window records and the file history find each kind's factory.
// RegisterDocumentKinds() calls the registration each kind's line of Folders.txt names.

void RegisterDocumentKinds();
