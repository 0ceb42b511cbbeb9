#pragma once
// The document kinds of the program: the start and every test that builds a main window
// register them, so opening, window records and the file history find each kind's factory.
// A new kind adds its Register...Kind() call to RegisterDocumentKinds().

void RegisterDocumentKinds();
