import { useEffect, useState } from 'react';

// One step of the animation queue. "removeAll" expands, when it runs, into a switch to the
// erasing pace, one "removeChar" per shown character and a switch back. "cursor" shows the
// cursor, which is always "|" and always shown, so it only takes its turn.
type Step =
  | { kind: 'type'; char: string }
  | { kind: 'pause' }
  | { kind: 'removeAll' }
  | { kind: 'removeChar' }
  | { kind: 'pace' }
  | { kind: 'cursor' };

export const PAUSE_MS = 1500;
const TYPING_DELAY: [number, number] = [120, 160];
const ERASING_DELAY: [number, number] = [40, 80];
const CURSOR = '|';

function sequence(lines: readonly string[]): Step[] {
  const steps: Step[] = [{ kind: 'removeAll' }, { kind: 'cursor' }];
  for (const line of lines) {
    for (const char of line) steps.push({ kind: 'type', char });
    steps.push({ kind: 'pause' }, { kind: 'removeAll' });
  }
  return steps;
}

/** A whole number of milliseconds between the two bounds, both included. */
function drawDelay([low, high]: [number, number]): number {
  return low + Math.floor(Math.random() * (high - low + 1));
}

/**
 * Types the lines one character at a time, holds each complete line for 1500 ms, erases it
 * character by character and starts over after the last, for as long as it is mounted. Steps run
 * on display frames once a delay drawn anew on each frame has passed since the previous step:
 * 120-160 ms, or 40-80 ms while erasing.
 */
export function useTypewriter(lines: readonly string[]): string {
  const [text, setText] = useState('');

  useEffect(() => {
    let queue = sequence(lines);
    let shown: string[] = [];
    let previousStep: number | undefined;
    let holdUntil = 0;
    let frame = 0;

    const tick = (now: number) => {
      frame = requestAnimationFrame(tick);
      previousStep ??= now;
      if (now < holdUntil) return;
      if (queue.length === 0) queue = sequence(lines);
      const step = queue[0];
      const delay = drawDelay(step.kind === 'removeChar' ? ERASING_DELAY : TYPING_DELAY);
      if (now - previousStep <= delay) return;
      queue.shift();
      previousStep = now;
      switch (step.kind) {
        case 'type':
          shown = [...shown, step.char];
          break;
        case 'removeChar':
          shown = shown.slice(0, -1);
          break;
        case 'removeAll':
          if (shown.length > 0) {
            const erase: Step[] = shown.map(() => ({ kind: 'removeChar' }));
            queue = [{ kind: 'pace' }, ...erase, { kind: 'pace' }, ...queue];
          }
          return;
        case 'pause':
          holdUntil = now + PAUSE_MS;
          return;
        case 'cursor':
        case 'pace':
          return;
      }
      setText(shown.join(''));
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [lines]);

  return text;
}

const CURSOR_RULE =
  '.Typewriter__cursor{animation:Typewriter-cursor 1s infinite;margin-left:1px}' +
  '@keyframes Typewriter-cursor{0%{opacity:0}50%{opacity:1}100%{opacity:0}}';

/** The animated line: the typed text in an element of `wrapperClassName`, then the cursor. */
export function Typewriter({
  lines,
  wrapperClassName,
}: {
  lines: readonly string[];
  wrapperClassName: string;
}) {
  const text = useTypewriter(lines);
  return (
    <div className="Typewriter">
      {/* React hoists this into the head once, however often the line is mounted. */}
      <style href="typewriter-cursor" precedence="default">
        {CURSOR_RULE}
      </style>
      <span className={wrapperClassName}>{text}</span>
      <span className="Typewriter__cursor">{CURSOR}</span>
    </div>
  );
}
