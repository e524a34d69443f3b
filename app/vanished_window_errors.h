// X errors about another program's window or drawable that no longer exists. On a shared screen another
// program's window can go at any moment, even between two requests GTK makes under a server grab (a
// client that ends is closed down at once), and GTK's own handler would end the program for it, mid-job.
// Such an error is logged and the program goes on. A window or drawable the program made itself is gone
// only because the program destroyed it: asking about it is a fault of the program's own, and that
// error, with every other X error, still goes to the handler this one replaced.
#pragma once

// Makes the handler the one in use; after gtk_init, which puts GDK's own in place. Any number of calls:
// the handler it replaces is kept only when it is another one. A GDK error trap pushed later puts GDK's
// handler back for as long as it stands, and gives this one back at its pop.
void logVanishedWindowErrors();
