// Named points of the page's start, kept in the performance timeline (names "yanhai:…") for the
// start-up timeline bench (bench/startup/timeline.sh) to read; they cost next to nothing.
export type StartupStep = 'entry' | 'open' | 'app-loaded' | 'rendered' | 'painted' | 'content';

export function markStartup(step: StartupStep) {
  performance.mark(`yanhai:${step}`);
}
