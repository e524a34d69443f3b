// QorBusControl: what the controller asks of a QorBUS driver beyond the driver interface.
//
// The QorBUS drivers implement it beside IBDriver; the controller finds it on its head driver with
// dynamic_cast, so any other driver (the Null Driver, Modbus, MELSEC) simply has none.
#pragma once

class QorBusControl {
  public:
    virtual ~QorBusControl() = default;

    // Every card has finished its own initialisation; flags[i] (i below count) receives the answer
    // for drive i.
    virtual bool checkCardsInitialized(int count, char* flags) = 0;
    // Starts the motion queues of all cards together; force starts them whatever is queued.
    virtual void syncStart(bool force) = 0;
    // Resets the motion-message builder of every card (after the drives are enabled again).
    virtual void resetMessageBuilders() = 0;
    // Tells every card that homing has ended.
    virtual void confirmHomed() = 0;
    // Lowers every card's motion-message length to at most ticks ticks.
    virtual void limitMessageTicks(int ticks) = 0;
};
