#pragma once

// The surround window in the host program with the console's channel 6 selected, in 5-1
// with buses 1-6 carrying the roles. Blocks by number: 287 the console's selections (15
// the input channel), 1058 the surround bus roles, 1057 the surround mode (2: 5-1).
// The window's right channel is then CH6, and its left channel has an LFE button.
inline constexpr char kSurroundWindowOnChannelSix[] = "open &Windows/Surround Editor\n"
                                                      "expect-window Surround Editor\n"
                                                      "device-set 287 15 0 5\n"
                                                      "device-set 1058 1 0 0\n"
                                                      "device-set 1058 1 1 1\n"
                                                      "device-set 1058 1 2 2\n"
                                                      "device-set 1058 1 3 3\n"
                                                      "device-set 1058 1 4 4\n"
                                                      "device-set 1058 1 5 5\n"
                                                      "device-set 1057 0 0 2\n"
                                                      "expect-control right_ch_label text CH6\n";
