import SearchIcon from '@mui/icons-material/Search';
import FormControl, { useFormControl } from '@mui/material/FormControl';
import IconButton from '@mui/material/IconButton';
import Input from '@mui/material/Input';
import type { InputBaseComponentProps } from '@mui/material/InputBase';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';
import type { SxProps, Theme } from '@mui/material/styles';
import { createValueStore, type ValueStore } from '../app/valueStore';
import {
  useId,
  useLayoutEffect,
  useMemo,
  useSyncExternalStore,
  type InputHTMLAttributes,
} from 'react';

/** A field's text kept outside React's state, for a field whose input alone shows it. */
export type TextStore = ValueStore<string>;

export const createTextStore = (): TextStore => createValueStore('');

interface StandardFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'size'> {
  label: string;
  /** Id given to the label, for elements that are named by it. */
  labelId?: string;
  /** Called by the magnifier button at the field's end. */
  onSearchClick: () => void;
  /**
   * The text, for a field that shows a store's text instead of `value`: a change of it redraws
   * the input element alone, not the stack of the kit's styled components around it.
   */
  textStore?: TextStore;
  fullWidth?: boolean;
  sx?: SxProps<Theme>;
}

/**
 * A text field in the kit's "standard" look (a label that floats up on focus or when filled, an
 * underline in the theme's colours) with a magnifier button at its end. Built from the kit's
 * input parts, which also focus the input on a click anywhere in the field.
 */
export function StandardField({
  label,
  labelId,
  onSearchClick,
  fullWidth,
  sx,
  value,
  defaultValue,
  textStore,
  onChange,
  onFocus,
  onBlur,
  ...input
}: StandardFieldProps) {
  const id = useId();
  const inputComponent = useMemo(() => textStore && storeInput(textStore), [textStore]);
  // A keystroke changes the input alone: the label and the button are the same elements from
  // one render to the next, so the kit skips them (each is a stack of styled components).
  const labelElement = useMemo(
    () => (
      <InputLabel htmlFor={id} id={labelId}>
        {label}
      </InputLabel>
    ),
    [id, labelId, label],
  );
  const button = useMemo(
    () => (
      <InputAdornment position="end">
        <IconButton aria-label="search" type="button" onClick={onSearchClick}>
          <SearchIcon />
        </IconButton>
      </InputAdornment>
    ),
    [onSearchClick],
  );
  return (
    <FormControl variant="standard" fullWidth={fullWidth} sx={sx}>
      {textStore && <FilledState store={textStore} />}
      {labelElement}
      <Input
        id={id}
        value={value}
        defaultValue={defaultValue}
        onChange={onChange}
        onFocus={onFocus}
        onBlur={onBlur}
        inputComponent={inputComponent}
        slotProps={{ input }}
        endAdornment={button}
      />
    </FormControl>
  );
}

/** The input element showing a store's text; the kit's input takes it for uncontrolled. */
function storeInput(store: TextStore) {
  return function StoreInput(input: InputBaseComponentProps) {
    const text = useSyncExternalStore(store.subscribe, store.get);
    return <input {...input} value={text} />;
  };
}

/**
 * Tells the form control whether the store's text fills the field, which floats the label: the
 * kit's input checks that only on the user's own edits, and hides the control from its input.
 */
function FilledState({ store }: { store: TextStore }) {
  const filled = useSyncExternalStore(store.subscribe, () => store.get() !== '');
  const control = useFormControl();
  useLayoutEffect(() => {
    if (filled) control?.onFilled();
    else control?.onEmpty();
  }, [control, filled]);
  return null;
}
