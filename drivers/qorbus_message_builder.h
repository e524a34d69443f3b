// The motion-message builder of one QorBUS card: how one output tick becomes bytes of the card's
// open motion message. A pure step on the card's builder fields, with no bus involved.
//
// A message is "N", the sequence digit (1 .. 7, then 0), then per tick one byte per axis of the card.
// A step byte tells the card how much to change the axis' step rate: 0x88 + change x axis sign
// (mod 256), the change limited to -119 .. +119, so step bytes lie in 0x11 .. 0xFF and never collide
// with the frame's control bytes. The card adds each change to its rate and moves the axis by the
// rate. Per axis the builder keeps the rate the card has been told (sentRate) and the steps asked
// for but not yet told (deficit), so a jump larger than 119 steps per tick is spread over the
// following ticks without losing a step. A raw channel carries its value's low byte as it is.
//
// A pending clock correction (advanceCount) folds whole ticks: the card gets one tick record less
// and the folded tick's steps are paid out, at most 4 per tick, over the ticks after it.
#pragma once

class IBQorBusCard;

constexpr int kStepByteRest = 0x88;
constexpr int kMaxRateChange = 119;

// Ticks after which a card's message is full: 24 with 6 axes, none without axes, else 107 step bytes'
// worth, at most 32.
int ticksPerMessageFor(int axes);

// The byte of a raw channel: the value's low byte, with the frame's control bytes 3, 10 and 13 sent as
// 6, 20 and 26.
unsigned char rawChannelByte(int value);

// Adds one tick to the card's open message: values[a] is the step count of driver axis a, for a
// below valueCount. True when the message is now full.
bool addMotionTick(IBQorBusCard& card, int valueCount, const int* values);
