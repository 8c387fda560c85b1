'use strict';
// The audio side: the game's square-wave renderer (korvand_sound.wasm)
// makes every block of samples from the tones the page posts. The page's
// messages carry `offset`, the game time minus the context time at which a
// sample sounds, so each block is placed on the game clock.
const TAP_SECONDS = 2;

class SquareWaveProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.module = null;
    this.offset = 0;
    this.started = false;
    this.waiting = [];
    this.tap = new Float32Array(sampleRate * TAP_SECONDS);
    this.tapEnd = 0;
    this.sounding = false;
    this.onsets = [];
    this.tapEndTime = 0; // game seconds just after the tap's last sample
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if ('offset' in message) this.offset = message.offset;
    if (message.type === 'start') {
      WebAssembly.instantiate(message.wasm, {}).then(({ instance }) => {
        this.module = instance.exports;
        if (this.module._initialize) this.module._initialize();
        for (const waiting of this.waiting.splice(0)) this.receive(waiting);
      });
    } else if (message.type === 'tap') {
      const samples = new Float32Array(this.tap.length);
      samples.set(this.tap.subarray(this.tapEnd));
      samples.set(this.tap.subarray(0, this.tapEnd), this.tap.length - this.tapEnd);
      this.port.postMessage(
        { sampleRate, samples, onsets: this.onsets.slice(), end: this.tapEndTime },
        [samples.buffer],
      );
    } else if (!this.module) {
      this.waiting.push(message);
    } else if (message.type === 'tone') {
      this.startOnce();
      this.module.sound_tone(message.start, message.length, message.frequency);
    } else if (message.type === 'stop') {
      this.startOnce();
      this.module.sound_stop(message.at);
    }
  }

  gameMicros() {
    return currentTime * 1e6 + this.offset;
  }

  startOnce() {
    if (this.started) return;
    this.started = true;
    this.module.sound_start(sampleRate, this.gameMicros());
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.module || !this.started) return true;
    const blockTime = this.gameMicros();
    const address = this.module.sound_render(out.length, blockTime);
    out.set(new Float32Array(this.module.memory.buffer, address, out.length));
    for (let i = 0; i < out.length; ++i) {
      const sounding = out[i] !== 0;
      if (sounding && !this.sounding) this.onsets.push((blockTime + (i * 1e6) / sampleRate) / 1e6);
      this.sounding = sounding;
    }
    const room = this.tap.length - this.tapEnd;
    if (out.length <= room) {
      this.tap.set(out, this.tapEnd);
    } else {
      this.tap.set(out.subarray(0, room), this.tapEnd);
      this.tap.set(out.subarray(room), 0);
    }
    this.tapEnd = (this.tapEnd + out.length) % this.tap.length;
    this.tapEndTime = (blockTime + (out.length * 1e6) / sampleRate) / 1e6;
    return true;
  }
}

registerProcessor('korvand-square-wave', SquareWaveProcessor);
