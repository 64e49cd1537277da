// The Num Lock screen's question and how its answer becomes the setting.
#pragma once

// num_lock_on for the answer to "[N]/Y?": 1 when it starts with "Y", else 0.
int num_lock_of(const char* answer);
