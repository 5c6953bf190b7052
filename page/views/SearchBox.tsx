import Box from '@mui/material/Box';
import Paper from '@mui/material/Paper';
import {
  memo,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ChangeEvent,
  type CompositionEvent,
  type KeyboardEvent,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { suggestHeadwords } from '../data/dictionary';
import { ProposalList, type ProposalListHandle } from './ProposalList';
import { createProposalStore, isShown, type ProposalStore } from './proposalStore';
import { useSearchListener } from '../app/searchBus';
import { useNewestRequest } from '../app/useNewestRequest';
import { createTextStore, StandardField, type TextStore } from './StandardField';

/**
 * The search field with headword proposals. It never looks anything up itself: the button and a
 * picked proposal hand the text to `onSearch`; "search" events on the bus only show a text.
 *
 * The proposals and the field's text live in stores of their own: an answer redraws the list
 * (and the combobox's attributes), a keystroke the input element alone; the field, a stack of
 * the kit's styled components, is drawn once (redrawing it took 2 to 4 ms a keystroke in the app).
 */
const PAGE_ROWS = 5;
const FIELD_WIDTH = 300;

export function SearchBox({ onSearch }: { onSearch: (text: string) => void }) {
  const listId = useId();
  const labelId = useId();
  const [field, setField] = useState<HTMLDivElement | null>(null);
  const [text] = useState(createTextStore);
  const [store] = useState(createProposalStore);
  // While an input method composes, the text is not what the user means yet.
  const lock = useRef(false);
  const completion = useNewestRequest();
  const listRef = useRef<ProposalListHandle>(null);
  // The newest host callback, for handlers made once.
  const latest = useRef(onSearch);
  useLayoutEffect(() => {
    latest.current = onSearch;
  });

  useSearchListener((searched) => text.set(searched.trim()));

  const handlers = useMemo(() => {
    const complete = (typed: string) => {
      const trimmed = typed.trim();
      if (!trimmed) {
        completion.drop();
        store.set({ options: [], highlighted: -1 });
        return;
      }
      completion.start(
        () => suggestHeadwords(trimmed),
        (words) => store.set({ options: words, highlighted: -1 }),
      );
    };

    const openList = () => {
      if (!store.get().open) store.set({ open: true, highlighted: -1 });
    };

    const pick = (word: string) => {
      completion.drop();
      text.set(word);
      store.set({ options: [], open: false, highlighted: -1 });
      latest.current(word);
    };

    const highlight = (index: number) => {
      store.set({ highlighted: index });
      listRef.current?.scrollToRow(index);
    };

    const onChange = (event: ChangeEvent<HTMLInputElement>) => {
      const typed = event.target.value;
      // The statement leaves before the keystroke is redrawn.
      if (!lock.current) complete(typed);
      text.set(typed);
      openList();
    };

    const onCompositionEnd = (event: CompositionEvent<HTMLInputElement>) => {
      lock.current = false;
      const typed = event.currentTarget.value;
      text.set(typed);
      complete(typed);
    };

    const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
      // Keys that confirm or move inside a composition belong to the input method.
      if (event.nativeEvent.isComposing) return;
      const state = store.get();
      const { options, open, highlighted } = state;
      const shown = isShown(state);
      const count = options.length;
      // Page keys move by a page of five and stop at the ends; Home and End go to the ends.
      // While the list is closed they keep their meaning in the text.
      const target = {
        PageUp: highlighted - PAGE_ROWS,
        PageDown: highlighted + PAGE_ROWS,
        Home: 0,
        End: count - 1,
      }[event.key];
      if (target !== undefined) {
        if (!shown) return;
        event.preventDefault();
        highlight(Math.min(count - 1, Math.max(0, target)));
        return;
      }
      switch (event.key) {
        case 'ArrowDown':
        case 'ArrowUp':
          event.preventDefault();
          if (!shown) {
            if (count > 0) openList();
          } else if (event.key === 'ArrowDown') {
            highlight((highlighted + 1) % count);
          } else {
            highlight(highlighted <= 0 ? count - 1 : highlighted - 1);
          }
          break;
        case 'Enter':
          event.preventDefault();
          if (shown && highlighted >= 0 && highlighted < count) pick(options[highlighted]);
          else if (open) store.set({ open: false });
          else if (count > 0) openList();
          break;
        case 'Escape':
          if (open) {
            event.preventDefault();
            store.set({ open: false });
          }
          break;
      }
    };

    const fieldHandlers = {
      onChange,
      onCompositionEnd,
      onKeyDown,
      onClick: openList,
      onBlur: () => store.set({ open: false }),
      onSearchClick: () => latest.current(text.get()),
      onCompositionStart: () => {
        lock.current = true;
      },
    };
    return { pick, field: fieldHandlers };
  }, [completion, store, text]);

  const list = useMemo(
    () => (
      <ProposalList
        ref={listRef}
        id={listId}
        labelledBy={labelId}
        store={store}
        onPick={handlers.pick}
      />
    ),
    [listId, labelId, store, handlers],
  );

  return (
    <Box ref={setField} sx={{ position: 'relative', width: FIELD_WIDTH, flexShrink: 0 }}>
      <SearchField labelId={labelId} text={text} handlers={handlers.field} />
      <ComboboxState field={field} store={store} listId={listId} />
      <ProposalPopup field={field} store={store}>
        {list}
      </ProposalPopup>
    </Box>
  );
}

type Handlers = Omit<
  Parameters<typeof StandardField>[0],
  'label' | 'labelId' | 'value' | 'onSearchClick'
> & { onSearchClick: () => void };

/** The field is drawn once: its handlers are made once, and its input follows `text` itself. */
const SearchField = memo(function SearchField({
  labelId,
  text,
  handlers,
}: {
  labelId: string;
  text: TextStore;
  handlers: Handlers;
}) {
  return (
    <StandardField
      label="請輸入要查詢的漢字"
      labelId={labelId}
      fullWidth
      textStore={text}
      role="combobox"
      autoComplete="off"
      aria-autocomplete="list"
      {...handlers}
    />
  );
});

/**
 * The combobox's attributes that follow the list (open, which list, which row is highlighted),
 * set on the field's input directly, so that an answer or a highlight does not redraw the field.
 */
function ComboboxState({
  field,
  store,
  listId,
}: {
  field: HTMLElement | null;
  store: ProposalStore;
  listId: string;
}) {
  const state = useSyncExternalStore(store.subscribe, store.get);
  const shown = isShown(state);
  const active = shown && state.highlighted >= 0 ? `${listId}-${state.highlighted}` : undefined;
  useLayoutEffect(() => {
    const input = field?.querySelector('input');
    if (!input) return;
    input.setAttribute('aria-expanded', String(shown));
    for (const [name, text] of [
      ['aria-controls', shown ? listId : undefined],
      ['aria-activedescendant', active],
    ] as const) {
      if (text === undefined) input.removeAttribute(name);
      else input.setAttribute(name, text);
    }
  }, [field, shown, active, listId]);
  return null;
}

/**
 * The drop-down stays mounted and is only hidden (display: none, so neither the keyboard nor a
 * screen reader reaches it) while closed. It lives above the page rather than inside the view,
 * whose overflow is cut off, and opens upwards when there is no room below, as the kit's
 * autocomplete does. It is placed by one measurement when it opens (and again when the window is
 * resized or scrolled while it is open): a positioning library's several reads and writes cost
 * the first keystroke several milliseconds in the app.
 */
function ProposalPopup({
  field,
  store,
  children,
}: {
  field: HTMLElement | null;
  store: ProposalStore;
  children: ReactNode;
}) {
  const shown = useSyncExternalStore(store.subscribe, () => isShown(store.get()));
  const popup = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (!shown || !field) return;
    const place = (event?: Event) => {
      const box = popup.current;
      // The list's own scrolling moves nothing: no measurement for it.
      if (!box || (event?.target instanceof Node && box.contains(event.target))) return;
      placeBelowOrAbove(field, box);
    };
    place();
    window.addEventListener('resize', place);
    // Any other scrolled container may move the field.
    window.addEventListener('scroll', place, true);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
    };
  }, [shown, field]);
  return useMemo(
    () =>
      createPortal(
        <Paper
          ref={popup}
          // Keeps the focus in the field, so a click on a proposal is not lost to its blur.
          onMouseDown={(event) => event.preventDefault()}
          variant="outlined"
          className="proposal-popup"
          style={{ minWidth: FIELD_WIDTH, display: shown ? undefined : 'none' }}
        >
          {children}
        </Paper>,
        document.body,
      ),
    [shown, children],
  );
}

/**
 * Puts the popup under the field's left edge, or above it when there is less room below than
 * it needs and more above, and keeps it inside the window's width. The root element's client
 * box is the window in the units the field's box comes in, whatever the page's zoom.
 */
export function placeBelowOrAbove(field: HTMLElement, popup: HTMLElement) {
  const anchor = field.getBoundingClientRect();
  const { clientWidth, clientHeight } = document.documentElement;
  const { offsetWidth: width, offsetHeight: height } = popup;
  const below = clientHeight - anchor.bottom;
  const top = below < height && anchor.top > below ? anchor.top - height : anchor.bottom;
  popup.style.top = `${top}px`;
  popup.style.left = `${Math.max(0, Math.min(anchor.left, clientWidth - width))}px`;
}
