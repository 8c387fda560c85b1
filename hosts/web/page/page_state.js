// What the page is showing, named once: the program's title, the program
// running (a game, its instructions or its game-over question), the
// program's end, a fatal report, or a replay being shown.
export const PageState = Object.freeze({
  TITLE: 'title',
  PLAYING: 'playing',
  ENDED: 'ended',
  FATAL: 'fatal',
  SHOWING_REPLAY: 'showing-replay',
});

// The state while the program runs, from the name of the screen it shows.
export const runningState = (screenName) =>
  screenName === 'title' ? PageState.TITLE : PageState.PLAYING;
