/*
 * Times an event's whole path: a batch is fired, then one Update call delivers it to four
 * subscribed sinks, which add up the values.
 */
#include <benchmark/benchmark.h>

#include "framework/event/EventComponent.h"

namespace {

struct TickEvent : fw::GameEvent<TickEvent> {
    int value = 0;
};

struct Sink {
    long total = 0;
    void OnTick(fw::EventSender, const TickEvent& e) { total += e.value; }
};

// Cost of firing and delivering a frame's worth of events to a few handlers.
void BM_EventFireAndDeliver(benchmark::State& state) {
    fw::EventComponent events;
    Sink sinks[4];
    for (Sink& s : sinks) {
        events.Subscribe(TickEvent::EventId(), &s, &Sink::OnTick);
    }
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            events.Fire<TickEvent>(nullptr);
        }
        events.Update();
    }
    // Items are events fired, not handler calls: Arg(16) counts 16 an iteration, whatever the
    // number of sinks.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventFireAndDeliver)->Arg(16)->Arg(256);

}  // namespace
