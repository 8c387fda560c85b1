// The game's sound on the page: the audio worklet renders the tones with
// its own copy of the game's square-wave renderer (sound_worklet.js). A
// browser lets audio start only in a user activation, and what counts as one
// differs by input (a touch's pointerdown does not), so the page starts or
// resumes the context on each activation event until it runs.
const ACTIVATIONS = ['pointerup', 'click', 'keydown', 'touchend'];

export class Sound {
  // `clock` is the game clock (game_clock.js); `disabled` when the address
  // asks for silence or the browser has no audio.
  constructor(clock, { disabled }) {
    this.clock = clock;
    this.disabled = disabled || typeof AudioContext === 'undefined';
    this.muted = false;
    this.audio = null;
    this.taps = [];
    this.wanted = true; // false while the tab is hidden
  }

  // Listens for the activations that may start the sound.
  listen(target) {
    const activate = () => this.start();
    for (const type of ACTIVATIONS) target.addEventListener(type, activate, true);
  }

  get running() {
    return this.audio?.context.state === 'running';
  }

  // Starts the context, or resumes it where an earlier start was refused.
  start() {
    if (this.disabled || !this.wanted) return;
    if (this.audio) {
      if (this.audio.context.state !== 'running') this.audio.context.resume().catch(() => {});
      return;
    }
    const context = new AudioContext({ latencyHint: 'interactive' });
    const audio = { context, node: null, gain: context.createGain(), pending: [] };
    this.audio = audio;
    audio.gain.gain.value = this.muted ? 0 : 1;
    context.resume().catch(() => {});
    Promise.all([
      context.audioWorklet.addModule('sound_worklet.js'),
      fetch('korvand_sound.wasm').then((response) => response.arrayBuffer()),
    ])
      .then(([, wasm]) => {
        const node = new AudioWorkletNode(context, 'korvand-square-wave', {
          numberOfInputs: 0,
          outputChannelCount: [1],
        });
        node.port.onmessage = (event) => this.taps.shift()?.(event.data);
        node.connect(audio.gain).connect(context.destination);
        node.port.postMessage({ type: 'start', wasm, offset: this.offsetMicros() }, [wasm]);
        audio.node = node;
        for (const message of audio.pending.splice(0)) this.post(message);
      })
      .catch((error) => console.error('korvand: no sound:', error));
  }

  // The game time minus the context's time at which a sample is heard.
  offsetMicros() {
    const { context } = this.audio;
    const stamp = context.getOutputTimestamp();
    let heardAt = stamp.performanceTime;
    let contextSeconds = stamp.contextTime;
    if (!(heardAt > 0)) {
      heardAt = performance.now() + ((context.outputLatency || 0) + context.baseLatency) * 1000;
      contextSeconds = context.currentTime;
    }
    return (this.clock.at(heardAt) - contextSeconds * 1000) * 1000;
  }

  post(message) {
    if (!this.audio) return;
    if (this.audio.node)
      this.audio.node.port.postMessage({ ...message, offset: this.offsetMicros() });
    else this.audio.pending.push(message);
  }

  tone(start, length, frequency) {
    this.post({ type: 'tone', start, length, frequency });
  }

  stop(at) {
    this.post({ type: 'stop', at });
  }

  setMuted(muted) {
    this.muted = muted;
    if (this.audio) this.audio.gain.gain.value = muted ? 0 : 1;
  }

  // A hidden tab holds the game, and its sound with it.
  setShowing(showing) {
    this.wanted = showing;
    if (!this.audio) return;
    if (showing) this.audio.context.resume().catch(() => {});
    else this.audio.context.suspend();
  }

  // The worklet's output over its last two seconds and the game times at
  // which a tone began to sound, or null before the sound runs.
  tap() {
    if (!this.audio?.node) return Promise.resolve(null);
    return new Promise((resolve) => {
      this.taps.push(resolve);
      this.audio.node.port.postMessage({ type: 'tap' });
    });
  }
}
