import {
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type Ref,
} from 'react';
import { isShown, type ProposalStore } from './proposalStore';

export const ROW_HEIGHT = 24;
const MAX_HEIGHT = 256;
// Rows drawn beyond each edge of the visible part, so fast scrolling shows no gaps.
const OVERSCAN = 4;

export interface ProposalListHandle {
  /** Scrolls the least distance that shows the row whole. */
  scrollToRow(index: number): void;
}

interface ProposalListProps {
  id: string;
  /** Id of the element that names the list: the field's label. */
  labelledBy: string;
  /** The proposals and the highlight; the list redraws itself when they change. */
  store: ProposalStore;
  onPick: (word: string) => void;
  ref?: Ref<ProposalListHandle>;
}

/**
 * The proposals as a listbox of 24 px rows, at most 256 px high. Only the rows in view are in
 * the document, so a one-character text that matches thousands of headwords opens at once.
 */
export function ProposalList({ id, labelledBy, store, onPick, ref }: ProposalListProps) {
  const state = useSyncExternalStore(store.subscribe, store.get);
  const { options, highlighted } = state;
  const shown = isShown(state);
  const box = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const height = Math.min(options.length * ROW_HEIGHT, MAX_HEIGHT);

  const scrollTo = (top: number) => {
    if (box.current) box.current.scrollTop = top;
    setScrollTop(top);
  };

  // A new list, and a list opened again (it stays in the document while hidden), starts at its
  // top: the row window is reset while rendering, the box's own scroll position once shown.
  const [listed, setListed] = useState({ options, shown });
  if (listed.options !== options || listed.shown !== shown) {
    setListed({ options, shown });
    if (listed.options !== options || shown) setScrollTop(0);
  }
  useLayoutEffect(() => {
    if (box.current && shown) box.current.scrollTop = 0;
  }, [options, shown]);

  useImperativeHandle(ref, () => ({
    scrollToRow(index) {
      const top = index * ROW_HEIGHT;
      if (top < scrollTop) scrollTo(top);
      else if (top + ROW_HEIGHT > scrollTop + height) scrollTo(top + ROW_HEIGHT - height);
    },
  }));

  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(options.length, Math.ceil((scrollTop + height) / ROW_HEIGHT) + OVERSCAN);
  const rows = [];
  for (let index = first; index < last; index++) {
    const active = index === highlighted;
    rows.push(
      // Plain rows with one shared class: a styled element per row costs a style computation
      // on every keystroke.
      <div
        key={index}
        id={`${id}-${index}`}
        role="option"
        className="proposal"
        aria-selected={active}
        aria-posinset={index + 1}
        aria-setsize={options.length}
        onMouseMove={() => active || store.set({ highlighted: index })}
        onClick={() => onPick(options[index])}
        style={{ top: index * ROW_HEIGHT }}
      >
        {options[index]}
      </div>,
    );
  }

  return (
    <div
      ref={box}
      id={id}
      role="listbox"
      aria-labelledby={labelledBy}
      style={{ height, overflowY: 'auto', position: 'relative' }}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div style={{ height: options.length * ROW_HEIGHT }}>{rows}</div>
    </div>
  );
}
