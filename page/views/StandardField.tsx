import SearchIcon from '@mui/icons-material/Search';
import FormControl from '@mui/material/FormControl';
import IconButton from '@mui/material/IconButton';
import Input from '@mui/material/Input';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';
import type { SxProps, Theme } from '@mui/material/styles';
import { useId, useMemo, type InputHTMLAttributes } from 'react';

interface StandardFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'size'> {
  label: string;
  /** Id given to the label, for elements that are named by it. */
  labelId?: string;
  /** Called by the magnifier button at the field's end. */
  onSearchClick: () => void;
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
  onChange,
  onFocus,
  onBlur,
  ...input
}: StandardFieldProps) {
  const id = useId();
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
      {labelElement}
      <Input
        id={id}
        value={value}
        defaultValue={defaultValue}
        onChange={onChange}
        onFocus={onFocus}
        onBlur={onBlur}
        slotProps={{ input }}
        endAdornment={button}
      />
    </FormControl>
  );
}
