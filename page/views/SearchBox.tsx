import Box from '@mui/material/Box';
import Paper from '@mui/material/Paper';
import {
  useEffect,
  useId,
  useRef,
  useState,
  type ChangeEvent,
  type CompositionEvent,
  type KeyboardEvent,
} from 'react';
import { suggestHeadwords } from '../data/dictionary';
import { ProposalList, type ProposalListHandle } from './ProposalList';
import { useSearchBus } from './searchBus';
import { StandardField } from './StandardField';

/**
 * The search field with headword proposals. It never looks anything up itself: the button and a
 * picked proposal hand the text to `onSearch`; "search" events on the bus only show a text.
 */
export function SearchBox({ onSearch }: { onSearch: (text: string) => void }) {
  const bus = useSearchBus();
  const listId = useId();
  const [value, setValue] = useState('');
  const [options, setOptions] = useState<readonly string[]>([]);
  const [open, setOpen] = useState(false);
  const [highlighted, setHighlighted] = useState(-1);
  // While an input method composes, the text is not what the user means yet.
  const lock = useRef(false);
  // Number of the newest completion request; an answer to an older one has been overtaken.
  const newest = useRef(0);
  const listRef = useRef<ProposalListHandle>(null);

  const shown = open && options.length > 0;

  useEffect(() => {
    const show = (text: string) => {
      const trimmed = text.trim();
      setValue((current) => (current === trimmed ? current : trimmed));
    };
    bus.on('search', show);
    return () => bus.off('search', show);
  }, [bus]);

  const complete = (text: string) => {
    const request = ++newest.current;
    const trimmed = text.trim();
    if (!trimmed) {
      setOptions([]);
      setHighlighted(-1);
      return;
    }
    suggestHeadwords(trimmed).then(
      (words) => {
        if (request !== newest.current) return;
        setOptions(words);
        setHighlighted(-1);
      },
      () => {
        // A failed completion keeps the proposals shown before.
      },
    );
  };

  const openList = () => {
    if (open) return;
    setOpen(true);
    setHighlighted(-1);
  };

  const pick = (word: string) => {
    newest.current++;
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
    <Box sx={{ position: 'relative', width: 300, flexShrink: 0 }}>
      <StandardField
        label="請輸入要查詢的漢字"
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
      {shown && (
        <Paper
          // Keeps the focus in the field, so a click on a proposal is not lost to its blur.
          onMouseDown={(event) => event.preventDefault()}
          className="shadow-after-content"
          sx={{ position: 'absolute', top: '100%', left: 0, minWidth: '100%', zIndex: 'modal' }}
        >
          <ProposalList
            ref={listRef}
            id={listId}
            options={options}
            highlighted={highlighted}
            onHover={setHighlighted}
            onPick={pick}
          />
        </Paper>
      )}
    </Box>
  );
}
