#pragma once
// The application's name alone: it names the user's data folder, which the
// program and the command-line tools share.

void nameApplication();
