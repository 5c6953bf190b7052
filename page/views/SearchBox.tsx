import Box from '@mui/material/Box';
import Paper from '@mui/material/Paper';
import Popper from '@mui/material/Popper';
import {
  useId,
  useRef,
  useState,
  type ChangeEvent,
  type CompositionEvent,
  type KeyboardEvent,
} from 'react';
import { suggestHeadwords } from '../data/dictionary';
import { ProposalList, type ProposalListHandle } from './ProposalList';
import { useSearchListener } from '../app/searchBus';
import { useNewestRequest } from '../app/useNewestRequest';
import { StandardField } from './StandardField';

/**
 * The search field with headword proposals. It never looks anything up itself: the button and a
 * picked proposal hand the text to `onSearch`; "search" events on the bus only show a text.
 */
const PAGE_ROWS = 5;

export function SearchBox({ onSearch }: { onSearch: (text: string) => void }) {
  const listId = useId();
  const labelId = useId();
  const [field, setField] = useState<HTMLDivElement | null>(null);
  const [value, setValue] = useState('');
  const [options, setOptions] = useState<readonly string[]>([]);
  const [open, setOpen] = useState(false);
  const [highlighted, setHighlighted] = useState(-1);
  // While an input method composes, the text is not what the user means yet.
  const lock = useRef(false);
  const completion = useNewestRequest();
  const listRef = useRef<ProposalListHandle>(null);

  const shown = open && options.length > 0;

  useSearchListener((text) => {
    const trimmed = text.trim();
    setValue((current) => (current === trimmed ? current : trimmed));
  });

  const complete = (text: string) => {
    const trimmed = text.trim();
    if (!trimmed) {
      completion.drop();
      setOptions([]);
      setHighlighted(-1);
      return;
    }
    completion.start(
      () => suggestHeadwords(trimmed),
      (words) => {
        setOptions(words);
        setHighlighted(-1);
      },
    );
  };

  const openList = () => {
    if (open) return;
    setOpen(true);
    setHighlighted(-1);
  };

  const pick = (word: string) => {
    completion.drop();
    setValue(word);
    setOptions([]);
    setOpen(false);
    setHighlighted(-1);
    onSearch(word);
  };

  const highlight = (index: number) => {
    setHighlighted(index);
    listRef.current?.scrollToRow(index);
  };

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const text = event.target.value;
    setValue(text);
    openList();
    if (!lock.current) complete(text);
  };

  const handleCompositionEnd = (event: CompositionEvent<HTMLInputElement>) => {
    lock.current = false;
    const text = event.currentTarget.value;
    setValue(text);
    complete(text);
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Keys that confirm or move inside a composition belong to the input method.
    if (event.nativeEvent.isComposing) return;
    const count = options.length;
    // Page keys move by a page of five and stop at the ends; Home and End go to the ends. While
    // the list is closed they keep their meaning in the text.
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
        else if (open) setOpen(false);
        else if (count > 0) openList();
        break;
      case 'Escape':
        if (open) {
          event.preventDefault();
          setOpen(false);
        }
        break;
    }
  };

  return (
    <Box ref={setField} sx={{ position: 'relative', width: 300, flexShrink: 0 }}>
      <StandardField
        label="請輸入要查詢的漢字"
        labelId={labelId}
        fullWidth
        value={value}
        onChange={handleChange}
        onBlur={() => setOpen(false)}
        onSearchClick={() => onSearch(value)}
        role="combobox"
        autoComplete="off"
        aria-autocomplete="list"
        aria-expanded={shown}
        aria-controls={shown ? listId : undefined}
        aria-activedescendant={shown && highlighted >= 0 ? `${listId}-${highlighted}` : undefined}
        onKeyDown={handleKeyDown}
        onClick={openList}
        onCompositionStart={() => {
          lock.current = true;
        }}
        onCompositionEnd={handleCompositionEnd}
      />
      {/* Above the page rather than inside the view, whose overflow is cut off; it opens
          upwards when there is no room below, as the kit's autocomplete does. */}
      <Popper
        open={shown}
        anchorEl={field}
        placement="bottom-start"
        sx={{ zIndex: 'modal' }}
        style={{ minWidth: field?.clientWidth }}
      >
        <Paper
          // Keeps the focus in the field, so a click on a proposal is not lost to its blur.
          onMouseDown={(event) => event.preventDefault()}
          className="shadow-after-content"
        >
          <ProposalList
            ref={listRef}
            id={listId}
            labelledBy={labelId}
            options={options}
            highlighted={highlighted}
            onHover={setHighlighted}
            onPick={pick}
          />
        </Paper>
      </Popper>
    </Box>
  );
}
