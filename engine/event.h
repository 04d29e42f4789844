// The one entry the search has into the command loop: serves the commands waiting on standard
// input while a search runs.
#pragma once

void event();
