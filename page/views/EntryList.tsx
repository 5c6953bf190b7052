import Card from '@mui/material/Card';
import Stack from '@mui/material/Stack';
import { startTransition, useEffect, useMemo, useState } from 'react';
import type { Entry } from '../data/entry';
import { EntryCard } from './EntryCard';
import { firstScreen, SCREEN_LINES, windowLines } from './firstScreen';
import { NotFoundCard } from './NotFoundCard';

function resultKey(entries: readonly Entry[]): string {
  return entries.map((entry) => entry.character).join('\n');
}

// What each pass after the first adds, in lines: a few screens, a commit that stays short.
const PASS_LINES = 2 * SCREEN_LINES;

/**
 * The part of `entries` drawn so far. A long result shows a window's height of its top at once
 * (its layout and paint are what the user waits for), then grows below it by a few screens a
 * frame, each pass after the previous one has been painted and in a render that yields to the
 * user's keys, until it is whole: well before a reader can scroll down to it.
 */
function useGrowingResult(entries: readonly Entry[]): readonly Entry[] {
  const [drawn, setDrawn] = useState<{ entries: readonly Entry[]; lines: number } | null>(null);
  // A new result lets go of the previous one at once, not at the next long result.
  if (drawn !== null && drawn.entries !== entries) setDrawn(null);
  const lines = drawn?.entries === entries ? drawn.lines : windowLines();
  const shown = useMemo(() => firstScreen(entries, lines), [entries, lines]);
  useEffect(() => {
    if (shown === entries) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() =>
        startTransition(() => setDrawn({ entries, lines: lines + PASS_LINES })),
      );
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [entries, lines, shown]);
  return shown;
}

/** A whole look-up result: every entry inside one raised card, or the not-found card. */
export function EntryList({ entries }: { entries: readonly Entry[] }) {
  const shown = useGrowingResult(entries);
  if (entries.length === 0) return <NotFoundCard />;
  return (
    <Stack spacing={2}>
      {/* A new result is a new card, so that its shadow again follows its text. */}
      <Card elevation={8} className="shadow-after-content" key={resultKey(entries)}>
        {shown.map((entry, i) => (
          <EntryCard key={i} entry={entry} />
        ))}
      </Card>
    </Stack>
  );
}
